#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Replace-all passes over a page for the address turns of the batch
// processors, with the result of cReplaceText over the whole page each time
// but without scanning the whole page for each address.
//
// Why this is exact: a string to find that holds an "@" and only characters
// that can stand in an address context (address characters, "@", '"', "=",
// ":") can only match inside a run of such characters around an "@" of the
// page. As long as no replacement brings in an "@" of its own, every "@" of the
// text is one of the page's, and no replacement can consume a character outside
// those runs, so the runs ("pieces") change independently and a pass only needs
// to visit the pieces that may hold the address. Anything outside these
// conditions switches to whole-page passes for the rest of the run.
class BatchReplacer {
public:
    // addresses: the addresses the passes will look for, each followed by CR LF.
    BatchReplacer(std::u16string page, const std::u16string& addresses);

    // Every occurrence of find replaced by replacement, left to right.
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
        std::u16string text;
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
    bool wholePage_ = false;
    std::u16string text_; // the text, once whole-page passes took over
};
