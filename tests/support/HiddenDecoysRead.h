#pragma once

// How the two readers of a page with hidden decoys read it: a harvester that
// decodes references and strips tags, and a browser that applies the rule
// that hides the decoys.

#include "core/text/Utf.h"
#include "tests/support/HtmlDecode.h"

#include <regex>
#include <set>
#include <string>

namespace HiddenDecoysRead {

// What a harvester that decodes references reads: every reference decoded,
// then the text with the tags taken out (once with nothing in their place,
// once with a blank), and the attribute values as the tags hold them.
inline std::set<std::string> Harvested(const std::u16string& page) {
    const std::string decoded = Utf::ToUtf8(HtmlDecode::DecodeReferences(page, false));
    const std::regex tag("<[^>]*>");
    const std::regex address("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}");
    std::set<std::string> found;
    for (const std::string& view :
         {decoded, std::regex_replace(decoded, tag, ""), std::regex_replace(decoded, tag, " ")})
        for (auto it = std::sregex_iterator(view.begin(), view.end(), address);
             it != std::sregex_iterator(); ++it)
            found.insert(it->str());
    return found;
}

// The page as a browser that applies the hiding rule lays it out: the
// hidden elements gone, and the elements and attributes that only serve
// the decoys and the script file (the rule, the script element, the link
// data) too.
inline std::u16string WithoutHidden(std::u16string page) {
    const std::u16string open = u"<span class=\"vc-h\">", close = u"</span>";
    for (std::size_t at = page.find(open); at != page.npos; at = page.find(open, at))
        page.erase(at, page.find(close, at) + close.size() - at);
    for (const std::u16string element : {u"<style>.vc-h{display:none}</style>",
                                         u"<link rel=\"stylesheet\" href=\"ventlecraft.css\">",
                                         u"<script src=\"ventlecraft.js\" defer></script>"})
        if (const std::size_t at = page.find(element); at != page.npos)
            page.erase(at, element.size());
    const std::u16string data = u" data-vc=\"";
    for (std::size_t at = page.find(data); at != page.npos; at = page.find(data, at))
        page.erase(at, page.find(u'"', at + data.size()) + 1 - at);
    return page;
}

} // namespace HiddenDecoysRead
