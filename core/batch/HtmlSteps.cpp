#include "core/batch/HtmlSteps.h"

#include "engine/ElementContent.h"
#include "engine/HtmlText.h"

#include <string>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace HtmlPlaces {
namespace {

using HtmlText::IsBlank;

bool IsLetter(char c) {
    return HtmlText::IsAsciiLetter(static_cast<unsigned char>(c));
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Where the first of a, b and c stands in page at or after from; npos when none.
[[gnu::always_inline]] inline std::size_t FindAny(std::string_view page, std::size_t from, char a,
                                                  char b, char c) {
    std::size_t at = from;
#ifdef __SSE2__
    const __m128i wantA = _mm_set1_epi8(a);
    const __m128i wantB = _mm_set1_epi8(b);
    const __m128i wantC = _mm_set1_epi8(c);
    for (; at + 16 <= page.size(); at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(page.data() + at));
        const int hits = _mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, wantA), _mm_cmpeq_epi8(bytes, wantB)),
                         _mm_cmpeq_epi8(bytes, wantC)));
        if (hits)
            return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#endif
    for (; at < page.size(); ++at)
        if (page[at] == a || page[at] == b || page[at] == c)
            return at;
    return page.npos;
}

// Where c first stands at or after from; npos when none. Most of what it
// passes over is the few bytes of one tag, too few for a library call.
[[gnu::always_inline]] inline std::size_t Find(std::string_view page, std::size_t from, char c) {
    return FindAny(page, from, c, c, c);
}

// HtmlText::StartsWithTagName on bytes; name is in small letters.
bool StartsWithTagName(std::string_view text, std::string_view name) {
    if (text.size() < name.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (Lower(text[i]) != name[i])
            return false;
    if (text.size() == name.size())
        return true;
    const char next = text[name.size()];
    return IsBlank(static_cast<unsigned char>(next)) || next == '/' || next == '>';
}

bool IsBlankByte(char c) {
    return IsBlank(static_cast<unsigned char>(c));
}

// Parse's Markup: whether the "<" there opens markup or is text.
bool MarkupAt(std::string_view page, std::size_t at) {
    if (page[at] != '<' || page.size() - at < 2)
        return false;
    const char next = page[at + 1];
    if (next == '!' || next == '?')
        return true;
    if (next == '/')
        return page.size() - at > 2;
    return IsLetter(next);
}

// After the ">" of a tag whose attributes start at i, read as Parse reads
// them; 0 when the page ends inside the tag.
std::size_t AttributesEnd(std::string_view page, std::size_t i) {
    const auto skipBlanks = [&](std::size_t j) {
        while (j < page.size() && IsBlankByte(page[j]))
            ++j;
        return j;
    };
    while (i < page.size()) {
        const char c = page[i];
        if (IsBlankByte(c) || c == '/') {
            ++i;
            continue;
        }
        if (c == '>')
            return i + 1;
        ++i;
        while (i < page.size() && !IsBlankByte(page[i]) && page[i] != '/' && page[i] != '>' &&
               page[i] != '=')
            ++i;
        std::size_t j = skipBlanks(i);
        if (j == page.size() || page[j] != '=')
            continue;
        j = skipBlanks(j + 1);
        if (j == page.size())
            return 0;
        if (page[j] == '"' || page[j] == '\'') {
            const std::size_t close = Find(page, j + 1, page[j]);
            if (close == page.npos)
                return 0;
            i = close + 1;
        } else {
            while (j < page.size() && !IsBlankByte(page[j]) && page[j] != '>')
                ++j;
            i = j;
        }
    }
    return 0;
}

// A comment ends at "-->" or "--!>"; "<!-->" and "<!--->" end at once.
std::size_t CommentEnd(std::string_view page, std::size_t at) {
    const std::size_t inside = at + 4;
    const std::string_view rest = page.substr(inside);
    if (rest.starts_with(">"))
        return inside + 1;
    if (rest.starts_with("->"))
        return inside + 2;
    for (std::size_t dashes = page.find("--", inside); dashes != page.npos;
         dashes = page.find("--", dashes + 1)) {
        const std::string_view after = page.substr(dashes + 2);
        if (after.starts_with(">"))
            return dashes + 3;
        if (after.starts_with("!>"))
            return dashes + 4;
    }
    return page.size();
}

std::size_t DeclarationEnd(std::string_view page, std::size_t at) {
    const std::size_t close = Find(page, at + 2, '>');
    return close == page.npos ? page.size() : close + 1;
}

std::size_t EndTagAt(std::string_view page, std::size_t from, std::string_view name) {
    for (std::size_t at = page.find("</", from); at != page.npos; at = page.find("</", at + 1))
        if (StartsWithTagName(page.substr(at + 2), name))
            return at;
    return page.size();
}

// Parse's ScriptEnd on bytes: "<!--" and a nested "<script>" hide a "</script>".
std::size_t ScriptEnd(std::string_view page, std::size_t from) {
    enum { Data, Escaped, DoubleEscaped } state = Data;
    int dashes = 0;
    for (std::size_t i = from; i < page.size(); ++i) {
        const std::string_view rest = page.substr(i);
        const bool endTag = rest.starts_with("</") && StartsWithTagName(rest.substr(2), "script");
        if (state != DoubleEscaped && endTag)
            return i;
        if (state == Data) {
            if (rest.starts_with("<!--")) {
                state = Escaped;
                dashes = 2;
                i += 3;
            }
            continue;
        }
        if (rest[0] == '-') {
            ++dashes;
            continue;
        }
        if (rest[0] == '>' && dashes >= 2) {
            state = Data;
        } else if (state == Escaped && rest.starts_with("<") &&
                   StartsWithTagName(rest.substr(1), "script")) {
            state = DoubleEscaped;
            i += 6;
        } else if (state == DoubleEscaped && endTag) {
            state = Escaped;
            i += 7;
        }
        dashes = 0;
    }
    return page.size();
}

// The end of a tag and of the raw text its element opens; the page's end
// when the page ends inside.
std::size_t TagEnd(std::string_view page, std::size_t at, bool endTag, bool& foreign) {
    const std::size_t nameStart = at + (endTag ? 2 : 1);
    const auto nameEnd = [&] {
        std::size_t i = nameStart;
        while (i < page.size() && !IsBlankByte(page[i]) && page[i] != '/' && page[i] != '>')
            ++i;
        return i;
    };
    // Without a quote before the first ">", that ">" ends the tag: names and
    // unquoted values all stop at it.
    const std::size_t first = FindAny(page, nameStart, '>', '"', '\'');
    if (first == page.npos)
        return page.size();
    const std::size_t next = page[first] == '>' ? first + 1 : AttributesEnd(page, nameEnd());
    if (next == 0)
        return page.size();
    // Only the names of ReadingOf, svg and math change how what follows is
    // read; the first letter rules out most others.
    switch (Lower(page[nameStart])) {
    case 's':
    case 'm':
    case 'x':
    case 'i':
    case 'n':
    case 't':
    case 'p':
        break;
    default:
        return next;
    }
    if (endTag)
        return next;
    const std::size_t length = nameEnd() - nameStart;
    if (length < 3 || length > 9)
        return next;
    char16_t lower[9];
    for (std::size_t k = 0; k < length; ++k)
        lower[k] = static_cast<unsigned char>(Lower(page[nameStart + k]));
    const std::u16string_view name(lower, length);
    if (name == u"svg" || name == u"math") {
        foreign = true;
        return next;
    }
    const ElementReading reading = ReadingOf(name);
    switch (reading.content) {
    case ElementContent::ScriptData:
        return ScriptEnd(page, next);
    case ElementContent::RawText:
    case ElementContent::RcData:
        return EndTagAt(page, next, std::string(reading.name.begin(), reading.name.end()));
    case ElementContent::PlainText:
        return page.size();
    default:
        return next;
    }
}

std::size_t MarkupEnd(std::string_view page, std::size_t at, bool& foreign) {
    switch (page[at + 1]) {
    case '!':
        return page.substr(at).starts_with("<!--") ? CommentEnd(page, at)
                                                   : DeclarationEnd(page, at);
    case '?':
        return DeclarationEnd(page, at);
    case '/':
        return IsLetter(page[at + 2]) ? TagEnd(page, at, true, foreign) : DeclarationEnd(page, at);
    default:
        return TagEnd(page, at, false, foreign);
    }
}

} // namespace

std::optional<Step> StepWalk::Holding(std::size_t at) {
    // Text runs to the next markup; markup is passed over whole.
    for (std::size_t from = step_.end; !foreign_ && at >= step_.end;) {
        std::size_t markup = Find(page_, from, '<');
        while (markup != page_.npos && !MarkupAt(page_, markup))
            markup = Find(page_, markup + 1, '<');
        if (markup == page_.npos)
            markup = page_.size();
        if (at < markup) {
            step_ = {from, markup};
            break;
        }
        step_ = {markup, MarkupEnd(page_, markup, foreign_)};
        from = step_.end;
    }
    if (foreign_ || at >= step_.end)
        return std::nullopt;
    return step_;
}

} // namespace HtmlPlaces
