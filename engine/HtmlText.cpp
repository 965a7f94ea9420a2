#include "engine/HtmlText.h"

// The sv literals carry their length, which is otherwise counted at run time.
using namespace std::string_view_literals;

namespace HtmlText {
namespace {

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool IsHexDigit(char16_t c) {
    return IsDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}
bool IsAlnum(char16_t c) {
    return IsDigit(c) || IsAsciiLetter(c);
}
char16_t ToLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
}

// The end of the run of characters from start on that pass the test.
template <typename Unit, typename Test>
std::size_t SkipWhile(std::basic_string_view<Unit> text, std::size_t start, Test test) {
    while (start < text.size() && test(text[start]))
        ++start;
    return start;
}

} // namespace

template <typename Unit>
bool StartsWithIgnoringCase(std::basic_string_view<Unit> text, std::u16string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (ToLower(text[i]) != prefix[i])
            return false;
    return true;
}

template <typename Unit>
std::size_t ReferenceLength(std::basic_string_view<Unit> text, bool inAttribute) {
    if (!StartsWith(text, u"&"sv))
        return 0;
    std::size_t start = 1;
    std::size_t end;
    const bool named = text.size() > 1 && IsAsciiLetter(text[1]);
    if (named) {
        end = SkipWhile(text, start, IsAlnum);
    } else if (StartsWith(text.substr(1), u"#x"sv) || StartsWith(text.substr(1), u"#X"sv)) {
        start = 3;
        end = SkipWhile(text, start, IsHexDigit);
    } else if (StartsWith(text.substr(1), u"#"sv)) {
        start = 2;
        end = SkipWhile(text, start, IsDigit);
    } else {
        return 0;
    }
    if (end == start)
        return 0;
    if (end < text.size() && text[end] == u';')
        return end + 1;
    if (named && inAttribute && end < text.size() && text[end] == u'=')
        return 0;
    return end;
}

template <typename Unit> bool StartsWithPercentEscape(std::basic_string_view<Unit> text) {
    return text.size() >= 3 && text[0] == u'%' && IsHexDigit(text[1]) && IsHexDigit(text[2]);
}

template <typename Unit>
bool StartsWithTagName(std::basic_string_view<Unit> text, std::u16string_view name) {
    if (!StartsWithIgnoringCase(text, name))
        return false;
    if (text.size() == name.size())
        return true;
    const char16_t next = text[name.size()];
    return IsBlank(next) || next == u'/' || next == u'>';
}

namespace {

// AttributeValue's reading of the attributes: found tells whether the tag
// has name (lower case), whose value then goes to value. Returns where the
// reading stopped, at the ">" it needed to see; npos when text ended first.
template <typename Unit>
std::size_t ReadAttributes(std::basic_string_view<Unit> text, std::u16string_view name,
                           std::basic_string<Unit>& value, bool& found) {
    constexpr std::size_t none = std::basic_string_view<Unit>::npos;
    const auto isNameEnd = [](char16_t c) {
        return IsBlank(c) || c == u'/' || c == u'>' || c == u'=';
    };
    for (std::size_t pos = 0; pos < text.size();) {
        pos = SkipWhile(text, pos, [](char16_t c) { return IsBlank(c) || c == u'/'; });
        if (pos >= text.size())
            return none;
        if (text[pos] == u'>')
            return pos;
        // A name's first character may be "=", which a browser reads as part of it.
        const std::size_t nameEnd =
            SkipWhile(text, pos + 1, [&](char16_t c) { return !isNameEnd(c); });
        const bool wanted =
            nameEnd - pos == name.size() && StartsWithIgnoringCase(text.substr(pos), name);
        pos = SkipWhile(text, nameEnd, IsBlank);
        if (pos >= text.size() || text[pos] != u'=')
            continue;
        pos = SkipWhile(text, pos + 1, IsBlank);
        if (pos >= text.size())
            return none;
        std::size_t valueEnd;
        std::size_t next;
        if (text[pos] == u'"' || text[pos] == u'\'') {
            const Unit quote = text[pos++];
            valueEnd = text.find(quote, pos);
            if (valueEnd == none)
                return none;
            next = valueEnd + 1;
        } else {
            valueEnd = SkipWhile(text, pos, [](char16_t c) { return !IsBlank(c) && c != u'>'; });
            next = valueEnd;
        }
        if (wanted) {
            found = true;
            value.assign(text.substr(pos, valueEnd - pos));
            return text.find(Unit{'>'}, next);
        }
        pos = next;
    }
    return none;
}

} // namespace

template <typename Unit>
bool AttributeValue(std::basic_string_view<Unit> text, std::u16string_view name,
                    std::basic_string<Unit>& value) {
    bool found = false;
    return ReadAttributes(text, name, value, found) != std::basic_string_view<Unit>::npos && found;
}

template <typename Unit> std::size_t AttributesEnd(std::basic_string_view<Unit> text) {
    // No attribute has an empty name: the reading goes through all of them.
    std::basic_string<Unit> value;
    bool found = false;
    return ReadAttributes(text, u""sv, value, found);
}

template <typename Unit> std::size_t SchemeLength(std::basic_string_view<Unit> target) {
    const std::size_t start = SkipWhile(target, 0, [](char16_t c) { return c <= u' '; });
    if (start >= target.size() || !IsAsciiLetter(target[start]))
        return 0;
    const std::size_t end = SkipWhile(target, start, [](char16_t c) {
        return IsAlnum(c) || c == u'+' || c == u'-' || c == u'.';
    });
    return end < target.size() && target[end] == u':' ? end + 1 : 0;
}

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
    return StartsWithIgnoringCase<char16_t>(text, prefix);
}
std::size_t ReferenceLength(std::u16string_view text, bool inAttribute) {
    return ReferenceLength<char16_t>(text, inAttribute);
}
bool StartsWithPercentEscape(std::u16string_view text) {
    return StartsWithPercentEscape<char16_t>(text);
}
bool StartsWithTagName(std::u16string_view text, std::u16string_view name) {
    return StartsWithTagName<char16_t>(text, name);
}
bool AttributeValue(std::u16string_view text, std::u16string_view name, std::u16string& value) {
    return AttributeValue<char16_t>(text, name, value);
}
std::size_t SchemeLength(std::u16string_view target) {
    return SchemeLength<char16_t>(target);
}

template bool StartsWithIgnoringCase(std::u8string_view, std::u16string_view);
template std::size_t ReferenceLength(std::u8string_view, bool);
template bool StartsWithPercentEscape(std::u8string_view);
template bool StartsWithTagName(std::u8string_view, std::u16string_view);
template bool AttributeValue(std::u8string_view, std::u16string_view, std::u8string&);
template std::size_t AttributesEnd(std::u16string_view);
template std::size_t AttributesEnd(std::u8string_view);
template std::size_t SchemeLength(std::u8string_view);

} // namespace HtmlText
