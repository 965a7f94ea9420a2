#pragma once

#include "ocr/ReplacedText.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Replace-all passes over a page for the address turns of the batch
// processors, with the result of ReplacedText over the whole page each time
// but without scanning the whole page for each address.
//
// Why this is exact: what a pass puts in is never searched again, so every
// match lies in text of the page as it was read. A string to find that holds
// an "@" and only characters that can stand in an address context (address
// characters, "@", '"', "=", ":") can then only match inside a run of such
// characters around an "@" of the page, so these runs ("pieces") change
// independently and a pass only needs to visit the pieces that may hold the
// address. A piece that no longer holds an address never holds it again. Any
// other string to find switches to whole-page passes for the rest of the run.
class BatchReplacer {
public:
    // addresses: the addresses the passes will look for, each followed by CR
    // LF. limit: the length in UTF-16 units the page may not grow past.
    BatchReplacer(std::u16string page, const std::u16string& addresses,
                  std::size_t limit = ReplacedText::NoLimit);

    // Every occurrence of find replaced by replacement, left to right, in the
    // text no pass put in. Throws ResultTooLarge when the page outgrows the
    // limit; the replacer is then of no further use.
    void ReplaceAll(const std::u16string& find, const std::u16string& replacement);

    // False only when the text surely no longer holds the address (one of the
    // list), so that work for its plain occurrences can be spared.
    bool MayContain(const std::u16string& address) const;

    // The page as the passes so far left it.
    std::u16string Text() const;

private:
    struct Piece {
        std::size_t start; // in the page
        std::size_t end;
        ReplacedText text;
        std::size_t visited = 0; // the pass that last looked at it
    };

    void Index(std::size_t piece);
    void ReplaceInPieces(const std::u16string& find, const std::u16string& replacement);
    void SwitchToWholePage();

    std::u16string page_;
    std::vector<Piece> pieces_;
    std::vector<std::u16string> addresses_;
    std::unordered_set<std::u16string_view> addressSet_;
    std::size_t longestLocal_ = 0;
    std::size_t longestDomain_ = 0;
    // For each address, the pieces that may hold it (a superset).
    std::unordered_map<std::u16string_view, std::vector<std::size_t>> candidates_;
    std::size_t pass_ = 0;
    std::size_t size_;
    std::size_t limit_;
    bool wholePage_ = false;
    ReplacedText text_; // the text, once whole-page passes took over
};
