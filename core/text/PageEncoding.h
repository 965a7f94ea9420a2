#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How a page's encoding is decided, as a browser decides it for a page it
// opens from disk: a byte-order mark; else what the page declares in its first
// 1,024 bytes (a meta element's charset or Content-Type, then an XML
// declaration); else the fallback code page, except that a 7-bit page holding
// the escape sequences of ISO-2022-JP is read as ISO-2022-JP. A page parsed as
// XML (an .xhtml file) follows XML's rule instead: the mark, the XML
// declaration, else UTF-8.
namespace PageEncoding {

// How much of a page's start the decision reads: the declarations stand in
// the first 1,024 bytes; the escape test looks this far, so that a reader
// that has this much of the page decides as one that has all of it.
inline constexpr std::size_t SniffBytes = 1 << 16;

// Where a decision came from, for messages about a page that does not decode.
enum class Source {
    Signature,      // a byte-order mark
    Meta,           // <meta charset> or <meta http-equiv="Content-Type">
    XmlDeclaration, // <?xml ... encoding="..."?>
    XmlDefault,     // an XML page that declares nothing is UTF-8
    Escapes,        // the escape sequences of ISO-2022-JP in a 7-bit page
    Fallback,       // the page declares nothing: the code page setting
};

struct Decision {
    // The code page to read and write the page in (an iconv name, "UTF-8",
    // "UTF-8-BOM" or "UTF-16LE" as TextFormat names them).
    std::string encoding;
    Source source = Source::Fallback;
    // The label as the page gives it, when it declares one.
    std::string label;
};

// Decides the encoding of a page that begins with these bytes (its first
// SniffBytes, or all of it when it is shorter). A label the decision does not
// know counts as no declaration.
Decision Decide(std::string_view start, const std::string& fallback, bool xml);

// The code page of an encoding label as browsers know it ("shift_jis",
// "latin1", "utf8"), or empty for a label no browser knows.
std::string CodePageOfLabel(std::string_view label);

// The label a meta element declares in the first 1,024 bytes, as the HTML
// prescan finds it (only labels known to CodePageOfLabel count); empty when
// none.
std::string PrescanLabel(std::string_view bytes);

// The encoding label of an XML declaration at the very start, or empty.
std::string XmlDeclarationLabel(std::string_view bytes);

// True when the page begins with an XML declaration (after any byte-order mark).
bool HasXmlDeclaration(std::string_view bytes);

// Why a page is read in its encoding, for the error of a page that does not
// decode in it ("the page declares no encoding; the code page setting is UTF-8").
std::string Reason(const Decision& decision);

// True for the file names that a browser opens as XML (".xhtml", ".xht").
bool IsXmlFileName(std::u16string_view path);

} // namespace PageEncoding
