#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The risk scan's rule with the places of its findings: every mail address
// that stands in plain characters in a page, where it stands, and whether
// the page's author marked it as meant to be public.
//
// Opt-out markers are comments: "<!-- ventlecraft: ignore -->" before an
// element passes over that element (its start tag through its end tag),
// "ventlecraft: ignore-start" and "ventlecraft: ignore-end" pass over what
// stands between them, and "ventlecraft: ignore-file" the whole page.
namespace RiskCheck {

struct Exposed {
    std::u16string address;
    // Where in the text the address starts.
    std::size_t offset = 0;
    // 1-based, counted in characters of the text.
    std::size_t line = 1;
    std::size_t column = 1;
    // "text", "link target", "attribute NAME", "comment", "script" or "style".
    std::string where;
};

// The exposed addresses of a page in text order, those under an opt-out
// marker left out. A line ends at CR LF, CR or LF.
std::vector<Exposed> ExposedAddresses(const std::u16string& text);

// Whether any plain address of the page stands where encoding reaches it:
// not in a comment, a script, a style or inside a tag's own markup. Opt-out
// markers do not count here. Cheap when the first address is such a one.
bool HoldsReachableAddress(const std::u16string& text);

// Whether the bytes of a file may hold an address at all: they hold an "@"
// (as every code page the program reads writes it). False proves a page
// holds none without decoding it.
bool MayHoldAddress(std::string_view bytes);

// How many empty lines ReadTextFile drops from the start of a file of these
// bytes, so that the lines of its text can be numbered as in the file.
std::size_t DroppedLeadingLines(std::string_view bytes);

} // namespace RiskCheck
