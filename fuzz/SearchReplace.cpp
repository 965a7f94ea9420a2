// The address search and the replacement on any text: no crash, no sanitizer
// report; every address found stands in the text; replace-all replaces what a
// plain left-to-right search finds; passes that never search what an earlier
// pass put in do what a plain model of them does.
#include "FuzzInput.h"
#include "core/ocr/ReplacedText.h"
#include "core/ocr/cReplaceText.h"
#include "core/ocr/cSearchMA.h"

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

// Replace-all passes on a text whose every unit knows whether a pass put it in.
class PassModel {
public:
    explicit PassModel(std::u16string_view text) {
        for (const char16_t c : text)
            units_.push_back({c, false});
    }
    void ReplaceAll(std::u16string_view find, std::u16string_view replacement) {
        if (find.empty())
            return;
        std::vector<Unit> out;
        for (std::size_t at = 0; at < units_.size();) {
            if (OpenMatchAt(at, find)) {
                for (const char16_t c : replacement)
                    out.push_back({c, true});
                at += find.size();
            } else {
                out.push_back(units_[at++]);
            }
        }
        units_ = std::move(out);
    }
    bool Contains(std::u16string_view find) const {
        for (std::size_t at = 0; at < units_.size(); ++at)
            if (OpenMatchAt(at, find))
                return true;
        return false;
    }
    std::u16string Text() const {
        std::u16string text;
        for (const Unit& unit : units_)
            text += unit.c;
        return text;
    }

private:
    struct Unit {
        char16_t c;
        bool inserted;
    };
    bool OpenMatchAt(std::size_t at, std::u16string_view find) const {
        if (at + find.size() > units_.size())
            return false;
        for (std::size_t i = 0; i < find.size(); ++i)
            if (units_[at + i].inserted || units_[at + i].c != find[i])
                return false;
        return true;
    }
    std::vector<Unit> units_;
};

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
    ReplacedText whole(page);
    PassModel model(page);
    std::vector<std::u16string> finds = list;
    finds.push_back(find);
    for (const std::u16string& target : finds) {
        const bool extra = &target == &finds.back();
        // An address is replaced as the engine writes it: without an "@".
        const std::u16string with = extra ? replacement : ReplacedByHand(target, u"@", u"&#64;");
        whole.ReplaceAll(target, with);
        model.ReplaceAll(target, with);
        Require(whole.Text() == model.Text() &&
                    (target.empty() || whole.Contains(target) == model.Contains(target)),
                "the passes do what the model does");
    }
    return 0;
}
