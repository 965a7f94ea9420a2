#include "core/batch/HtmlSteps.h"

#include "core/batch/RawTextEnd.h"
#include "engine/ElementContent.h"
#include "engine/HtmlText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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
bool StartsWithTagName(std::string_view text, std::u16string_view name) {
    return HtmlText::StartsWithTagName(
        std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()), name);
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

// How what follows the start tag whose name starts at nameStart is read;
// foreign when it opens svg or math. Only the names of ReadingOf, svg and
// math change it; the first letter rules out most others.
ElementReading ReadingAt(std::string_view page, std::size_t nameStart, bool& foreign) {
    if (nameStart >= page.size())
        return {};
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
        return {};
    }
    std::size_t length = 0;
    char16_t lower[9];
    for (std::size_t i = nameStart;
         i < page.size() && !IsBlankByte(page[i]) && page[i] != '/' && page[i] != '>'; ++i) {
        if (length == 9)
            return {};
        lower[length++] = static_cast<unsigned char>(Lower(page[i]));
    }
    const std::u16string_view name(lower, length);
    if (name == u"svg" || name == u"math") {
        foreign = true;
        return {};
    }
    return ReadingOf(name);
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
    if (endTag)
        return next;
    const ElementReading reading = ReadingAt(page, nameStart, foreign);
    switch (reading.content) {
    case ElementContent::ScriptData:
        return ScriptEnd(page, next, StartsWithTagName);
    case ElementContent::RawText:
    case ElementContent::RcData:
        return EndTagAt(page, next, reading.name, StartsWithTagName);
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

// Where the first markup at or after from starts; the page's end when none.
std::size_t NextMarkup(std::string_view page, std::size_t from) {
    std::size_t markup = Find(page, from, '<');
    while (markup != page.npos && !MarkupAt(page, markup))
        markup = Find(page, markup + 1, '<');
    return markup == page.npos ? page.size() : markup;
}

// Where the step that starts at `at` ends.
std::size_t StepEnd(std::string_view page, std::size_t at, bool& foreign) {
    return MarkupAt(page, at) ? MarkupEnd(page, at, foreign) : NextMarkup(page, at + 1);
}

// Where the next "<" at or after from that MaySwitch stands; npos when none
// stands before to.
std::size_t MaySwitchAt(std::string_view page, std::size_t from, std::size_t to) {
    std::size_t at = from;
#ifdef __SSE2__
    // A "<" is followed by one of the first letters: their bytes in small
    // letters are 'i', 'm', 'n', 'p', 's', 't', 'x'.
    const __m128i open = _mm_set1_epi8('<');
    const __m128i small = _mm_set1_epi8(0x20);
    const auto is = [](__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    for (; at + 16 <= to && at + 17 <= page.size(); at += 16) {
        const auto load = [&](std::size_t i) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(page.data() + i));
        };
        const int opens = _mm_movemask_epi8(_mm_cmpeq_epi8(load(at), open));
        if (!opens)
            continue;
        const __m128i next = _mm_or_si128(load(at + 1), small);
        const __m128i first =
            _mm_or_si128(_mm_or_si128(_mm_or_si128(is(next, 'i'), is(next, 'm')),
                                      _mm_or_si128(is(next, 'n'), is(next, 'p'))),
                         _mm_or_si128(_mm_or_si128(is(next, 's'), is(next, 't')), is(next, 'x')));
        for (auto hits = static_cast<unsigned>(opens & _mm_movemask_epi8(first)); hits;
             hits &= hits - 1) {
            const std::size_t hit = at + static_cast<std::size_t>(__builtin_ctz(hits));
            if (MaySwitch(page, hit))
                return hit;
        }
    }
#endif
    for (; at < to; ++at)
        if (page[at] == '<' && MaySwitch(page, at))
            return at;
    return page.npos;
}

// Where the last c before `to` and at or after from stands; npos when none.
std::size_t LastOf(std::string_view page, std::size_t from, std::size_t to, char c) {
    if (to <= from)
        return page.npos;
    const void* hit = memrchr(page.data() + from, c, to - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - page.data()) : page.npos;
}

// Where the last "<!--" that starts before `to` and at or after from stands.
std::size_t LastCommentOpen(std::string_view page, std::size_t from, std::size_t to) {
    for (std::size_t bang = LastOf(page, from + 1, to, '!'); bang != page.npos;
         bang = LastOf(page, from + 1, bang, '!'))
        if (page[bang - 1] == '<' && page.substr(bang + 1).starts_with("--"))
            return bang - 1;
    return page.npos;
}

// Whether the quote at `quote` follows an "=" and blanks, as a value's
// opening quote does, after from.
bool OpensValue(std::string_view page, std::size_t from, std::size_t quote) {
    std::size_t before = quote;
    while (before > from && IsBlankByte(page[before - 1]))
        --before;
    return before > from && page[before - 1] == '=';
}

// Where a tag ends that is inside a value quoted with quote before the
// byte at from: after its ">", read as AttributesEnd reads; the page's end
// when it does not end.
std::size_t QuotedTagEnd(std::string_view page, std::size_t from, char quote) {
    enum { Quoted, BeforeName, Name, BeforeValue, Unquoted } state = Quoted;
    for (std::size_t i = from; i < page.size(); ++i) {
        const char c = page[i];
        const bool blank = IsBlankByte(c);
        if (state == Quoted) {
            if (c == quote)
                state = BeforeName;
            continue;
        }
        if (c == '>')
            return i + 1;
        switch (state) {
        case BeforeName:
            if (!blank && c != '/')
                state = Name;
            break;
        case Name: // or the blanks after it
            state = c == '/' ? BeforeName : c == '=' ? BeforeValue : Name;
            break;
        case BeforeValue:
            if (c == '"' || c == '\'') {
                quote = c;
                state = Quoted;
            } else if (!blank) {
                state = Unquoted;
            }
            break;
        default:
            if (blank)
                state = BeforeName;
            break;
        }
    }
    return page.size();
}

// Where a comment ends that is open before the byte at from, opened at
// least nine bytes before it.
std::size_t OpenCommentEnd(std::string_view page, std::size_t from) {
    for (std::size_t dashes = page.find("--", from - 3); dashes != page.npos;
         dashes = page.find("--", dashes + 1)) {
        const std::string_view after = page.substr(dashes + 2);
        if (after.starts_with(">") && dashes + 3 > from)
            return dashes + 3;
        if (after.starts_with("!>") && dashes + 4 > from)
            return dashes + 4;
    }
    return page.size();
}

} // namespace

std::optional<std::size_t> StepWalk::Resumed(std::size_t at,
                                             std::span<const std::size_t> switches) {
    // The way is read only a little past the place: a step that ends
    // further on does not help.
    const std::string_view page = page_.substr(0, std::min(page_.size(), at + 64));
    // Raw text opened on the way must have ended before the parser's state
    // is taken up; svg and math are left to the walk.
    for (const std::size_t open : switches) {
        if (open < step_.end || open >= at)
            continue;
        bool foreign = false;
        if (ReadingAt(page, open + 1, foreign).content != ElementContent::Markup)
            raw_.push_back({open, MarkupEnd(page, open, foreign)});
        if (foreign)
            return std::nullopt;
    }
    std::size_t close = at;
    for (int tries = 0; tries < 3; ++tries) {
        close = LastOf(page, step_.end, close, '>');
        if (close == page.npos)
            return std::nullopt;
        if (const std::optional<std::size_t> resumed = ResumedAfter(page, close + 1, at))
            return resumed;
    }
    return std::nullopt;
}

std::optional<std::size_t> StepWalk::ResumedAfter(std::string_view page, std::size_t from,
                                                  std::size_t at) const {
    for (const Step& raw : raw_)
        if (raw.start < from && raw.end > from)
            return std::nullopt;
    // After a ">", the parser reads text, starts a step, or is inside a
    // quoted value, a comment or the raw text ruled out above: where the
    // step it is in ends, for each.
    std::size_t walks[5];
    std::size_t count = 0;
    walks[count++] = NextMarkup(page, from);
    for (const char quote : {'"', '\''})
        if (const std::size_t open = LastOf(page, step_.end, from, quote);
            open != page.npos && OpensValue(page, step_.end, open))
            walks[count++] = QuotedTagEnd(page, from, quote);
    if (const std::size_t comment = LastCommentOpen(page, step_.end, from); comment != page.npos) {
        const std::size_t end = CommentEnd(page, comment);
        if (end > from) {
            walks[count++] = end;
            walks[count++] = OpenCommentEnd(page, from);
        }
    }
    // Each walk on a step at a time, the one furthest behind first, until
    // all stand on one place: the parser passes there whichever it was.
    bool foreign = false;
    for (;;) {
        const auto [behind, ahead] = std::minmax_element(walks, walks + count);
        if (*ahead > at)
            return std::nullopt;
        if (*behind == *ahead)
            return *behind;
        const std::size_t last = *behind;
        const std::size_t next = StepEnd(page, last, foreign);
        for (std::size_t i = 0; i < count; ++i)
            if (walks[i] == last)
                walks[i] = next;
    }
}

bool StepWalk::Resumes(std::size_t at) const {
    return !foreign_ && at >= step_.end && at - step_.end > resumeAfter_;
}

std::optional<Step> StepWalk::Holding(std::size_t at) {
    switches_.clear();
    if (Resumes(at))
        for (std::size_t open = MaySwitchAt(page_, step_.end, at); open != page_.npos;
             open = MaySwitchAt(page_, open + 1, at))
            switches_.push_back(open);
    return Holding(at, switches_);
}

std::optional<Step> StepWalk::Holding(std::size_t at, std::span<const std::size_t> switches) {
    if (Resumes(at)) {
        raw_.clear();
        if (const std::optional<std::size_t> resumed = Resumed(at, switches))
            step_ = {*resumed, *resumed};
    }
    // Text runs to the next markup; markup is passed over whole.
    for (std::size_t from = step_.end; !foreign_ && at >= step_.end;) {
        const std::size_t markup = NextMarkup(page_, from);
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
