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
template <typename Test>
std::size_t SkipWhile(std::u16string_view text, std::size_t start, Test test) {
    while (start < text.size() && test(text[start]))
        ++start;
    return start;
}

} // namespace

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (ToLower(text[i]) != prefix[i])
            return false;
    return true;
}

std::size_t ReferenceLength(std::u16string_view text, bool inAttribute) {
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

bool StartsWithPercentEscape(std::u16string_view text) {
    return text.size() >= 3 && text[0] == u'%' && IsHexDigit(text[1]) && IsHexDigit(text[2]);
}

bool StartsWithTagName(std::u16string_view text, std::u16string_view name) {
    if (!StartsWithIgnoringCase(text, name))
        return false;
    if (text.size() == name.size())
        return true;
    const char16_t next = text[name.size()];
    return IsBlank(next) || next == u'/' || next == u'>';
}

} // namespace HtmlText
