#pragma once

#include "core/text/PieceWatch.h"

#include <optional>
#include <string>
#include <string_view>

class VentleCore;

// The form that keeps an address from harvesters that decode references,
// with no script: the address in references with decoys inside it, each in
// an element that a stylesheet rule hides. A browser shows, copies and reads
// out the address itself; a harvester that decodes the references and strips
// the tags reads another one. The rule sits in a style block of the page or
// in a stylesheet file beside the pages, never in a style attribute, so that
// a Content-Security-Policy of "style-src 'self'" keeps it working.
namespace HiddenDecoys {

inline constexpr std::u16string_view StylesheetName = u"ventlecraft.css";
// The script file of the script-file form, which restores each mail link's
// plain target from its data attribute once the page is read.
inline constexpr std::u16string_view ScriptName = u"ventlecraft.js";

// The text in the mixed form with decoys inside; for an address, one in the
// name and one in the domain's first label, so that neither the text with
// the tags taken out nor with blanks for them holds the address.
std::u16string InText(const std::u16string& text, VentleCore& core);

// The value of href="mailto:ADDRESS", where no markup can stand: the scheme
// in references, the address in references and percent escapes with its
// "@" always "%40", which a mail program decodes and a harvester that only
// decodes references does not.
std::u16string LinkTarget(std::u16string_view scheme, std::u16string_view address);

// Whether the text holds a decoy.
bool Holds(std::u16string_view text);

// The hiding rule and the elements that bring it to a page.
std::u16string_view Rule();
std::u16string StyleBlock();
std::u16string StylesheetLink(std::u16string_view href);
// The source of a Content-Security-Policy that allows the style block:
// "'sha256-...'".
std::string StyleBlockHashSource();

// The page with element put at the end of its head (where the page has none,
// where a browser's parser makes one), unless the page holds it already.
std::u16string WithInHead(const std::u16string& page, const std::u16string& element);

// The data attribute of a mail link in the script-file form: the address's
// UTF-8 bytes XORed with the page's key, as hex after the key's own byte.
std::u16string LinkData(std::u16string_view address, unsigned char key);
inline constexpr std::u16string_view LinkDataName = u"data-vc";
bool HoldsLinkData(std::u16string_view text);

// Follows a text handed on in pieces: whether it holds, so far, a decoy or
// link data (what WithHidingRule looks for).
class MarkerWatch : public PieceWatch {
public:
    MarkerWatch();
};
// The script file's text and the element that loads it.
std::string ScriptText();
std::u16string ScriptElement(std::u16string_view src);

// A page that holds decoys with the rule that hides them, and one that holds
// link data with the script element. treeRoot: the way from the page to the
// root of a folder run's tree ("", "../"), where the stylesheet and the
// script file are; without it (a single page) the rule is a style block and
// the script file stands beside the page.
std::u16string WithHidingRule(std::u16string page, const std::optional<std::u16string>& treeRoot);

} // namespace HiddenDecoys
