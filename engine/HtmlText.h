#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Small look-ahead tests on HTML source text. Each looks at a bounded number of
// characters from the front of the text it is given.
namespace HtmlText {

constexpr bool IsAsciiLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
// The white space of HTML: tab, line feed, form feed, carriage return, space.
inline bool IsBlank(char16_t c) {
    return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c == u' ';
}
inline bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}
// prefix is lower case; ASCII letters of text match in either case.
bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix);
// The length of what a browser may read as a character reference at the front
// of text: "&" and a name, "#" and digits or "#x" and hex digits, with its ";"
// when one follows ("&amp;", "&#64;", "&#x40;", and "&nbsp" or "&#64", which
// browsers read too); 0 when there is none. In an attribute value browsers keep
// a name without ";" before "=" as text, so it is none there.
std::size_t ReferenceLength(std::u16string_view text, bool inAttribute);
// True when text starts with a URL percent escape: "%" and two hex digits.
bool StartsWithPercentEscape(std::u16string_view text);
// True when text starts with the tag name (lower case) followed by what may end
// a tag name: a blank, "/", ">" or the end of the text.
bool StartsWithTagName(std::u16string_view text, std::u16string_view name);
// The value of the attribute name (lower case) of the tag whose attributes
// start text, up to the tag's ">"; false when the tag has no such attribute
// or does not end within text.
bool AttributeValue(std::u16string_view text, std::u16string_view name, std::u16string& value);
// The length of the URL scheme at the front of a link target, its ":"
// included ("tel:" in "tel:+1"), after the blanks and controls a URL reader
// skips there; 0 when the target has no scheme.
std::size_t SchemeLength(std::u16string_view target);

// The same tests on text of other code units: UTF-8 (char8_t) as well as
// UTF-16. The names and prefixes they look for are ASCII, given in UTF-16.
template <typename Unit>
bool StartsWith(std::basic_string_view<Unit> text, std::u16string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (text[i] != prefix[i])
            return false;
    return true;
}
template <typename Unit>
bool StartsWithIgnoringCase(std::basic_string_view<Unit> text, std::u16string_view prefix);
template <typename Unit>
std::size_t ReferenceLength(std::basic_string_view<Unit> text, bool inAttribute);
template <typename Unit> bool StartsWithPercentEscape(std::basic_string_view<Unit> text);
template <typename Unit>
bool StartsWithTagName(std::basic_string_view<Unit> text, std::u16string_view name);
template <typename Unit>
bool AttributeValue(std::basic_string_view<Unit> text, std::u16string_view name,
                    std::basic_string<Unit>& value);
template <typename Unit> std::size_t SchemeLength(std::basic_string_view<Unit> target);
// Where AttributeValue stops reading the attributes that start text, for
// any name: the ">" that ends the tag as it reads them, npos when text ends
// first. No answer of AttributeValue depends on what follows.
template <typename Unit> std::size_t AttributesEnd(std::basic_string_view<Unit> text);

} // namespace HtmlText
