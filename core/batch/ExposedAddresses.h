#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The risk scan's rule with the places of its findings: every mail address
// a harvester can take from a page, how well it is protected, where it
// stands, and whether the page's author marked it as meant to be public.
//
// Opt-out markers are comments: "<!-- ventlecraft: ignore -->" before an
// element passes over that element (its start tag through its end tag),
// "ventlecraft: ignore-start" and "ventlecraft: ignore-end" pass over what
// stands between them, and "ventlecraft: ignore-file" the whole page.
// "<!--email_off-->" and "<!--/email_off-->", which sites behind a
// well-known CDN already carry, pass over what stands between them too.
namespace RiskCheck {

// How well an address is kept from harvesters, weakest first.
enum class Protection {
    // Plain characters: any harvester reads it.
    None,
    // Character references, percent or JSON escapes, or the CDN's hex form:
    // stops a harvester that reads raw bytes, not one that decodes them.
    Weak,
    // The script forms, or any other a decoding harvester cannot read.
    Strong,
};

// "none", "weak", "strong".
const char* ProtectionName(Protection protection);

struct Exposed {
    // As a harvester that decodes the page reads it.
    std::u16string address;
    // Where in the text the address's own characters start and end: for a
    // weak one, its encoded form.
    std::size_t offset = 0;
    std::size_t end = 0;
    Protection protection = Protection::None;
    // 1-based, counted in characters of the text.
    std::size_t line = 1;
    std::size_t column = 1;
    // "text", "link target", "attribute NAME", "comment", "script" or "style".
    std::string where;
};

// The exposed addresses of a page in text order, plain and weakly protected
// ones, those under an opt-out marker and names that are no addresses (see
// HarvesterView::IsAddress) left out. A line ends at CR LF, CR or LF.
// With plainOnly the weakly protected ones are not looked for: the plain
// ones are the same either way.
std::vector<Exposed> ExposedAddresses(const std::u16string& text, bool plainOnly = false);

// ExposedAddresses(text, true) for the text of these UTF-8 bytes, read from
// the bytes: only the steps of the parse that hold an address are parsed.
// Nothing when the bytes are no UTF-8 or the page may hold what only the
// whole parse answers (an opt-out marker, svg or math before an address).
std::optional<std::vector<Exposed>> PlainExposedInUtf8(std::string_view page);

// Whether any plain address of the page stands where encoding reaches it:
// not in a script, a style or inside a tag's own markup (comments and
// declarations are reached). Opt-out
// markers do not count here. Cheap when the first address is such a one.
bool HoldsReachableAddress(const std::u16string& text);

// Whether the bytes of a file may hold an address at all: they hold an "@"
// (as every code page the program reads writes it) or one of its escaped
// forms, or they are UTF-16. False proves a page holds none without
// decoding it.
bool MayHoldAddress(std::string_view bytes);

// The same for a plain address alone: the bytes hold an "@" or are UTF-16.
// False proves a page holds no address in plain characters, whatever its
// escapes hide.
bool MayHoldPlainAddress(std::string_view bytes);

// How many empty lines ReadTextFile drops from the start of a file of these
// bytes, so that the lines of its text can be numbered as in the file.
std::size_t DroppedLeadingLines(std::string_view bytes);

} // namespace RiskCheck
