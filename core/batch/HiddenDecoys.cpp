#include "core/batch/HiddenDecoys.h"

#include "core/batch/HtmlPlaces.h"
#include "core/text/Sha256.h"
#include "core/text/UnitSearch.h"
#include "core/text/Utf.h"
#include "engine/CharRef.h"
#include "engine/HtmlText.h"
#include "engine/Random.h"
#include "engine/VentleCore.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::u16string_view Opening = u"<span class=\"vc-h\">";
constexpr std::u16string_view Closing = u"</span>";
constexpr std::u16string_view HidingRule = u".vc-h{display:none}";

// Two to four letters or digits, which a harvester takes for part of the
// address.
std::u16string Decoy() {
    constexpr std::u16string_view letters = u"abcdefghijklmnopqrstuvwxyz0123456789";
    std::u16string decoy(static_cast<std::size_t>(2 + Random::Below(3)), u'a');
    for (char16_t& c : decoy)
        c = letters[static_cast<std::size_t>(Random::Below(static_cast<int>(letters.size())))];
    return decoy;
}

// A place strictly inside [from, to) when there is room, else from.
std::size_t Inside(std::size_t from, std::size_t to) {
    return to - from >= 2
               ? from + 1 + static_cast<std::size_t>(Random::Below(static_cast<int>(to - from - 1)))
               : from;
}

// Where the decoys go, in order.
std::vector<std::size_t> DecoyPlaces(std::u16string_view text) {
    const std::size_t at = text.find(u'@');
    if (at == text.npos)
        return text.size() >= 2 ? std::vector{Inside(0, text.size())} : std::vector<std::size_t>{};
    std::vector<std::size_t> places{Inside(0, at)};
    const std::size_t dot = text.find(u'.', at + 1);
    // Up to the first dot: a name cut there has no domain a harvester takes.
    const std::size_t labelEnd = dot == text.npos ? text.size() : dot;
    if (labelEnd > at + 1)
        places.push_back(at + 1 + (labelEnd - at - 1 >= 2 ? Inside(0, labelEnd - at) : 1));
    return places;
}

// The place, or the start of the character reference it falls inside: a
// reference cut in two (the look-alike step writes references) is text to
// the engine, and the browser would show it as such.
std::size_t OutsideReference(std::u16string_view text, std::size_t place) {
    const std::size_t amp = place == 0 ? text.npos : text.rfind(u'&', place - 1);
    if (amp == text.npos)
        return place;
    return place < amp + HtmlText::ReferenceLength(text.substr(amp), false) ? amp : place;
}

bool IsAscii(char16_t c) {
    return c < 0x80;
}

} // namespace

namespace HiddenDecoys {

std::u16string InText(const std::u16string& text, VentleCore& core) {
    core.SetOptions(core.Options().InForm(2));
    std::u16string out;
    std::size_t from = 0;
    for (std::size_t place : DecoyPlaces(text)) {
        place = std::max(from, OutsideReference(text, place));
        out += core.ConvertStrings(text.substr(from, place - from), u"");
        out += Opening;
        out += Decoy();
        out += Closing;
        from = place;
    }
    out += core.ConvertStrings(text.substr(from), u"");
    return out;
}

std::u16string LinkTarget(std::u16string_view scheme, std::u16string_view address) {
    std::u16string out;
    for (const char16_t c : scheme)
        CharRef::AppendDecimal(c, out);
    for (const char16_t c : address) {
        const int form = c == u'@' ? 2 : Random::Below(3);
        if (form == 2 && IsAscii(c))
            CharRef::AppendPercent(c, out);
        else if (form == 0 && !HtmlText::IsBlank(c) && c != u'&' && IsAscii(c))
            out += c;
        else
            CharRef::AppendDecimal(c, out);
    }
    return out;
}

bool Holds(std::u16string_view text) {
    return text.find(Opening) != text.npos;
}

std::u16string_view Rule() {
    return HidingRule;
}

std::u16string StyleBlock() {
    return u"<style>" + std::u16string(HidingRule) + u"</style>";
}

std::u16string StylesheetLink(std::u16string_view href) {
    return u"<link rel=\"stylesheet\" href=\"" + std::u16string(href) + u"\">";
}

std::string StyleBlockHashSource() {
    return "'sha256-" + Sha256::Base64Digest(Utf::ToUtf8(std::u16string(HidingRule))) + "'";
}

std::u16string WithInHead(const std::u16string& page, const std::u16string& element) {
    if (page.find(element) != page.npos)
        return page;
    const HtmlPlaces::Parsed parsed = HtmlPlaces::Parse(page);
    const auto first = [&](std::u16string_view name, bool endTag) -> const HtmlPlaces::Tag* {
        for (const HtmlPlaces::Tag& tag : parsed.tags)
            if (tag.name == name && tag.endTag == endTag)
                return &tag;
        return nullptr;
    };
    std::size_t at = 0;
    if (const auto* headEnd = first(u"head", true))
        at = headEnd->start;
    else if (const auto* head = first(u"head", false))
        at = head->end;
    else if (const auto* html = first(u"html", false))
        at = html->end;
    else if (!parsed.tags.empty())
        at = parsed.tags.front().start;
    else {
        // After a doctype, which must stay first.
        for (const HtmlPlaces::Region& region : parsed.regions)
            if (region.kind == HtmlPlaces::Kind::Comment &&
                HtmlText::StartsWithIgnoringCase(std::u16string_view(page).substr(region.start),
                                                 u"doctype")) {
                const std::size_t close = page.find(u'>', region.end);
                at = close == page.npos ? page.size() : close + 1;
            }
    }
    return page.substr(0, at) + element + page.substr(at);
}

std::u16string LinkData(std::u16string_view address, unsigned char key) {
    constexpr char digits[] = "0123456789abcdef";
    std::u16string hex;
    const auto put = [&](unsigned char byte) {
        hex += static_cast<char16_t>(digits[byte >> 4]);
        hex += static_cast<char16_t>(digits[byte & 15]);
    };
    put(key);
    for (const char byte : Utf::ToUtf8(address))
        put(static_cast<unsigned char>(static_cast<unsigned char>(byte) ^ key));
    return hex;
}

bool HoldsLinkData(std::u16string_view text) {
    return text.find(std::u16string(LinkDataName) + u"=\"") != text.npos;
}

namespace {

// Whether the text holds a decoy or link data, found by the "vc" both
// markers hold: a page has few, and no "<" or letter stops the search.
bool HoldsMarker(std::u16string_view text) {
    constexpr std::u16string_view both = u"vc";
    constexpr std::u16string_view linkData = u"data-vc=\"";
    static_assert(linkData.starts_with(LinkDataName));
    const auto starts = [&](std::size_t at, std::u16string_view marker) {
        const std::size_t before = marker.find(both);
        return at >= before && text.substr(at - before).starts_with(marker);
    };
    for (std::size_t at = UnitSearch::Find(text, 0, both[0]); at != text.npos;
         at = UnitSearch::Find(text, at + 1, both[0]))
        if (text.substr(at).starts_with(both) && (starts(at, Opening) || starts(at, linkData)))
            return true;
    return false;
}

} // namespace

MarkerWatch::MarkerWatch()
    : PieceWatch(HoldsMarker, std::max(Opening.size(), LinkDataName.size() + 2)) {}

std::string ScriptText() {
    return "// Restores the plain target of each mail link that carries it hidden.\n"
           "document.querySelectorAll('a[data-vc]').forEach(function (link) {\n"
           "  var hex = link.getAttribute('data-vc'), key = parseInt(hex.substr(0, 2), 16);\n"
           "  var bytes = [];\n"
           "  for (var i = 2; i + 1 < hex.length; i += 2)\n"
           "    bytes.push(parseInt(hex.substr(i, 2), 16) ^ key);\n"
           "  link.setAttribute('href', 'mailto:' + new TextDecoder().decode(new "
           "Uint8Array(bytes)));\n"
           "  link.removeAttribute('data-vc');\n"
           "});\n";
}

std::u16string ScriptElement(std::u16string_view src) {
    return u"<script src=\"" + std::u16string(src) + u"\" defer></script>";
}

std::u16string WithHidingRule(std::u16string page, const std::optional<std::u16string>& treeRoot) {
    // Both are asked of the page as it was given.
    const bool decoys = Holds(page);
    const bool linkData = HoldsLinkData(page);
    if (decoys)
        page =
            WithInHead(page, treeRoot ? StylesheetLink(*treeRoot + std::u16string(StylesheetName))
                                      : StyleBlock());
    if (linkData)
        page = WithInHead(page, ScriptElement(treeRoot.value_or(u"") + std::u16string(ScriptName)));
    return page;
}

} // namespace HiddenDecoys
