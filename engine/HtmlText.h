#pragma once

#include <cstddef>
#include <string_view>

// Small look-ahead tests on HTML source text. Each looks at a bounded number of
// characters from the front of the text it is given.
namespace HtmlText {

bool IsAsciiLetter(char16_t c);
// The white space of HTML: tab, line feed, form feed, carriage return, space.
bool IsBlank(char16_t c);
bool StartsWith(std::u16string_view text, std::u16string_view prefix);
// prefix is lower case; ASCII letters of text match in either case.
bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix);
// The length of the character reference that text starts with ("&amp;",
// "&#64;", "&#x40;"), or 0 when it starts with none.
std::size_t ReferenceLength(std::u16string_view text);
// True when text starts with the tag name (lower case) followed by what may end
// a tag name: a blank, "/", ">" or the end of the text.
bool StartsWithTagName(std::u16string_view text, std::u16string_view name);

} // namespace HtmlText
