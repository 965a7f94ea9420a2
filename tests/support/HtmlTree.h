#pragma once

// The document tree an HTML5 parser builds from a page, written out as text,
// for tests that must show that two pages look the same to a browser: two
// pages give the same dump exactly when the parser builds the same tree from
// them (the same elements with the same attributes, the same text, comments
// and doctype, in the same places).

#include <string>
#include <string_view>

namespace HtmlTree {

// One node per line, indented by depth, in the manner of
//   <!DOCTYPE html>
//   <html>
//     <body>
//       <svg svg>
//         <a>
//           xlink href="x"
//       "text"
//       <!-- comment -->
// Elements of SVG and MathML carry their namespace ("svg", "math") before the
// name; attributes follow their element, sorted by name; a template's content
// sits under a "content" line. Adjacent text nodes are joined, as a browser's
// DOM normalisation would read them. Text is quoted, and backslash, quote and
// characters below U+0020 are escaped, so that the dump holds each text
// unambiguously on one line.
//
// Every attribute is written as its exact decoded value. Reading::AsShown
// reads a page as a person and the programs a link starts see it: a mailto:
// target of a URL-valued attribute (href, src, action and the like) with the
// percent escapes of its address, up to its "?", decoded, as a mail program
// reads it, and comments and doctypes, which no browser shows, with the
// numeric references of ASCII characters read. The scheme and every other
// URL stand exactly as the DOM holds them.
enum class Reading { Exact, AsShown };
std::string Dump(std::string_view utf8Page, Reading reading = Reading::Exact);
// The same for a page held in UTF-16 (an unpaired surrogate reads as U+FFFD,
// as it would once written to a file).
std::string Dump(std::u16string_view page, Reading reading = Reading::Exact);

// The text of a page in UTF-8, as the parser is given it.
std::string ToUtf8(std::u16string_view text);

} // namespace HtmlTree
