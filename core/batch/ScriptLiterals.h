#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Where an address inside a script can lose its plain "@" and keep its
// value: in a string literal of JavaScript or JSON, "\u0040" is the same
// "@"; in a comment the text is never read at all.
namespace ScriptLiterals {

struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
};

// Whether the raw text starting at rawStart of the page is the content of a
// script element that the browser runs as JavaScript or that is read as
// JSON (by its type attribute; none is JavaScript).
bool IsScriptContent(std::u16string_view page, std::size_t rawStart);

// Whether the raw text starting at rawStart is the content of a script
// element of JSON data ("application/json", "application/ld+json").
bool IsJsonContent(std::u16string_view page, std::size_t rawStart);

// The string literals (quotes included) and comments of a script, in order.
// A regular expression is neither; after a quote or comment that does not
// end, the script holds no further spans.
std::vector<Span> LiteralSpans(std::u16string_view script);

// Whether one of the spans holds the whole of [start, end).
bool Holds(const std::vector<Span>& spans, std::size_t start, std::size_t end);

// The text with each "@" written as the escape "\u0040".
std::u16string WithoutAtSign(std::u16string_view text);

} // namespace ScriptLiterals
