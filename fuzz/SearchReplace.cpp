// The address search and the replacement on any text: no crash, no sanitizer
// report; every address found stands in the text; replace-all replaces what a
// plain left-to-right search finds; the batch processors' piecewise
// replacement gives what replacing in the whole page gives.
#include "FuzzInput.h"
#include "core/batch/BatchReplacer.h"
#include "ocr/cReplaceText.h"
#include "ocr/cSearchMA.h"

#include <vector>

namespace {

std::vector<std::u16string> Lines(std::u16string_view list) {
    std::vector<std::u16string> lines;
    for (std::size_t end; (end = list.find(u"\r\n")) != std::u16string_view::npos;) {
        lines.emplace_back(list.substr(0, end));
        list.remove_prefix(end + 2);
    }
    Require(list.empty(), "every address ends in CR LF");
    return lines;
}

std::u16string ReplacedByHand(const std::u16string& text, const std::u16string& find,
                              const std::u16string& replacement) {
    if (find.empty())
        return text;
    std::u16string out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(find, from)) != std::u16string::npos;
         from = at + find.size())
        out += text.substr(from, at - from) + replacement;
    return out + text.substr(from);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::u16string page = input.Text();
    const std::u16string find = input.Text();
    const std::u16string replacement = input.Text();

    std::u16string found = u"kept\r\n";
    cSearchMA().SearchMailAddress(page, found);
    Require(found.starts_with(u"kept\r\n"), "the result buffer is appended to");
    const std::u16string addresses = found.substr(6);
    Require(cSearchMA().SearchMailAddress(page) == addresses, "both forms find the same");
    const std::vector<std::u16string> list = Lines(addresses);
    for (const std::u16string& address : list)
        Require(address.find(u'@') != std::u16string::npos &&
                    page.find(address) != std::u16string::npos,
                "an address found holds an @ and stands in the page");

    Require(cReplaceText().ReplaceText(page, find, replacement) ==
                ReplacedByHand(page, find, replacement),
            "replace-all replaces left to right");

    // The passes of an address encoding: each address, then the extra string.
    BatchReplacer pieces(page, addresses);
    std::u16string whole = page;
    std::vector<std::u16string> finds = list;
    finds.push_back(find);
    for (const std::u16string& target : finds) {
        const bool extra = &target == &finds.back();
        // An address is replaced as the engine writes it: without an "@".
        const std::u16string with = extra ? replacement : ReplacedByHand(target, u"@", u"&#64;");
        pieces.ReplaceAll(target, with);
        whole = cReplaceText().ReplaceText(whole, target, with);
        Require(extra || pieces.MayContain(target) || whole.find(target) == std::u16string::npos,
                "an address said to be gone is gone");
        Require(pieces.Text() == whole, "the piecewise passes give the whole-page passes");
    }
    return 0;
}
