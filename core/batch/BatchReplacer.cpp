#include "core/batch/BatchReplacer.h"

#include "ocr/LineList.h"

#include <algorithm>

namespace {

bool IsAddressChar(char16_t c) {
    return c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
           c == u'_' || (c >= u'a' && c <= u'z');
}

// A character that may stand inside a mailto target, an attribute value or an
// address that a pass looks for.
bool MayBeInMatch(char16_t c) {
    return IsAddressChar(c) || c == u'@' || c == u'"' || c == u'=' || c == u':';
}

// The address around the first "@" of find: the address characters on both sides.
std::u16string_view AddressAround(std::u16string_view find) {
    const std::size_t at = find.find(u'@');
    if (at == find.npos)
        return {};
    std::size_t start = at;
    while (start > 0 && IsAddressChar(find[start - 1]))
        --start;
    std::size_t end = at + 1;
    while (end < find.size() && IsAddressChar(find[end]))
        ++end;
    return find.substr(start, end - start);
}

} // namespace

BatchReplacer::BatchReplacer(std::u16string page, const std::u16string& addresses,
                             std::size_t limit)
    : page_(std::move(page)), size_(page_.size()), limit_(limit) {
    for (auto& address : LineListItems(addresses)) {
        const std::size_t at = address.find(u'@');
        if (at == address.npos)
            continue;
        longestLocal_ = std::max(longestLocal_, at);
        longestDomain_ = std::max(longestDomain_, address.size() - at - 1);
        addresses_.push_back(std::move(address));
    }
    for (const auto& address : addresses_)
        addressSet_.insert(address);

    for (std::size_t at = page_.find(u'@'); at != page_.npos;) {
        std::size_t start = at;
        while (start > 0 && MayBeInMatch(page_[start - 1]))
            --start;
        std::size_t end = at;
        while (end < page_.size() && MayBeInMatch(page_[end]))
            ++end;
        pieces_.push_back(
            {start, end, ReplacedText(std::u16string_view(page_).substr(start, end - start))});
        Index(pieces_.size() - 1);
        at = page_.find(u'@', end);
    }
}

// Files the piece under every address of the list that stands around one of
// its "@": the local part a tail of the run before it, the domain a head of
// the run after it.
void BatchReplacer::Index(std::size_t piece) {
    const std::u16string_view text = std::u16string_view(page_).substr(
        pieces_[piece].start, pieces_[piece].end - pieces_[piece].start);
    for (std::size_t at = text.find(u'@'); at != text.npos; at = text.find(u'@', at + 1)) {
        std::size_t localRun = 0;
        while (localRun < std::min(at, longestLocal_) && IsAddressChar(text[at - localRun - 1]))
            ++localRun;
        std::size_t domainRun = 0;
        while (domainRun < longestDomain_ && at + domainRun + 1 < text.size() &&
               IsAddressChar(text[at + domainRun + 1]))
            ++domainRun;
        for (std::size_t local = 1; local <= localRun; ++local)
            for (std::size_t domain = 1; domain <= domainRun; ++domain) {
                const auto found = addressSet_.find(text.substr(at - local, local + 1 + domain));
                if (found == addressSet_.end())
                    continue;
                auto& list = candidates_[*found];
                if (list.empty() || list.back() != piece)
                    list.push_back(piece);
            }
    }
}

void BatchReplacer::ReplaceAll(const std::u16string& find, const std::u16string& replacement) {
    if (find.empty())
        return; // replacing nothing changes nothing
    if (!wholePage_) {
        const bool fits = std::all_of(find.begin(), find.end(), MayBeInMatch) &&
                          addressSet_.count(AddressAround(find)) != 0;
        if (fits) {
            ReplaceInPieces(find, replacement);
            return;
        }
        SwitchToWholePage();
    }
    text_.ReplaceAll(find, replacement);
}

// Visits the pieces that may hold the address of find, and keeps on its list
// only those that still hold it: a repeated address costs nothing after its
// first turn.
void BatchReplacer::ReplaceInPieces(const std::u16string& find, const std::u16string& replacement) {
    ++pass_;
    const std::u16string_view address = *addressSet_.find(AddressAround(find));
    auto& candidates = candidates_[address];
    std::size_t kept = 0;
    for (const std::size_t id : candidates) {
        Piece& piece = pieces_[id];
        if (piece.visited == pass_)
            continue;
        piece.visited = pass_;
        const std::size_t before = piece.text.Size();
        if (piece.text.ReplaceAll(find, replacement)) {
            size_ = size_ - before + piece.text.Size();
            if (size_ > limit_)
                throw ResultTooLarge(limit_);
        }
        if (piece.text.Contains(address))
            candidates[kept++] = id;
    }
    candidates.resize(kept);
}

bool BatchReplacer::MayContain(const std::u16string& address) const {
    if (wholePage_)
        return text_.Contains(address);
    const auto listed = addressSet_.find(address);
    if (listed == addressSet_.end())
        return true;
    const auto candidates = candidates_.find(*listed);
    if (candidates == candidates_.end())
        return false;
    return std::any_of(candidates->second.begin(), candidates->second.end(),
                       [&](std::size_t id) { return pieces_[id].text.Contains(address); });
}

void BatchReplacer::SwitchToWholePage() {
    text_ = ReplacedText({}, limit_);
    std::size_t copied = 0;
    for (const auto& piece : pieces_) {
        text_.Append(std::u16string_view(page_).substr(copied, piece.start - copied));
        text_.Append(piece.text);
        copied = piece.end;
    }
    text_.Append(std::u16string_view(page_).substr(copied));
    wholePage_ = true;
    pieces_.clear();
    candidates_.clear();
    page_.clear();
}

std::u16string BatchReplacer::Text() const {
    if (wholePage_)
        return text_.Text();
    std::u16string text;
    text.reserve(size_);
    std::size_t copied = 0;
    for (const auto& piece : pieces_) {
        text.append(page_, copied, piece.start - copied);
        piece.text.AppendTo(text);
        copied = piece.end;
    }
    text.append(page_, copied, std::u16string::npos);
    return text;
}
