#include "core/batch/PageWindows.h"

#include "core/batch/HiddenDecoys.h"
#include "core/ocr/cSearchMA.h"
#include "core/text/UnitSearch.h"
#include "engine/HtmlText.h"

#include <algorithm>
#include <unordered_set>

namespace {

// The characters of a mail address, "@" among them: a cut elsewhere never
// falls inside one.
bool InAddress(char16_t c) {
    return c == u'@' || cSearchMA::IsAddressChar(c);
}

// What a piece of the page adds to the scan.
void Scanned(ScannedPage& scan, HiddenDecoys::MarkerWatch& markers, MailtoWatch& mailto,
             std::u16string_view piece) {
    constexpr std::size_t startUnits = 8;
    scan.hash.Add(piece);
    scan.size += piece.size();
    scan.marked = markers.Sees(piece) || scan.marked;
    scan.mailto = mailto.Sees(piece);
    if (scan.start.size() < startUnits)
        scan.start += piece.substr(0, startUnits - scan.start.size());
}

} // namespace

std::optional<ScannedPage> ScanPage(const std::u16string& path, const PageReading& reading,
                                    std::string_view kind, std::uint64_t base,
                                    const WindowSizes& sizes, const ProgressCallback& progress) {
    ScannedPage scan{Random::ContentHash(kind, base), {}, {}, 0, false, false, {}};
    TextFileReader reader(path, reading);
    HiddenDecoys::MarkerWatch markers;
    MailtoWatch mailto;
    std::unordered_set<std::u16string> seen;
    // What is read and not yet searched: the run of address characters
    // the last piece ends in waits for the rest of it.
    std::u16string text;
    for (bool more = true; more;) {
        const std::size_t from = text.size();
        // A page without line breaks comes a chunk at a time.
        more = reader.AppendPart(text);
        const bool read = text.size() > from;
        Scanned(scan, markers, mailto, std::u16string_view(text).substr(from));
        std::size_t end = text.size();
        while (more && end > 0 && InAddress(text[end - 1]))
            --end;
        if (end == 0 && text.size() > sizes.most)
            return std::nullopt;
        for (const auto [start, stop] :
             cSearchMA::AddressPlaces(std::u16string_view(text).substr(0, end))) {
            std::u16string address = text.substr(start, stop - start);
            if (seen.insert(address).second)
                scan.addresses.push_back(std::move(address));
        }
        text.erase(0, end);
        if (progress && read)
            progress(reader.BytesRead(), reader.FileSize());
    }
    scan.format = reader.Format();
    return scan;
}

bool HoldsMailto(std::u16string_view text) {
    for (std::size_t at = UnitSearch::Find(text, 0, u':'); at != text.npos;
         at = UnitSearch::Find(text, at + 1, u':'))
        if (at >= 6 && HtmlText::StartsWithIgnoringCase(text.substr(at - 6), u"mailto:"))
            return true;
    return false;
}

PageWindows::PageWindows(const std::u16string& path, const PageReading& reading,
                         const WindowSizes& sizes)
    : path_(path), reading_(reading), sizes_(sizes) {
    Again();
}

void PageWindows::Again() {
    reader_.reset();
    reader_.emplace(path_, reading_);
    more_ = true;
    text_.clear();
    state_ = {};
    next_ = 0;
}

bool PageWindows::Fill(std::size_t units) {
    while (more_ && text_.size() < units)
        more_ = reader_->AppendNext(text_);
    return text_.size() >= units;
}

void PageWindows::Took(HtmlPlaces::Cut cut) {
    text_.erase(0, cut.at);
    state_ = std::move(cut.state);
}

PageWindows::Read PageWindows::Next(const Cutting& cut) {
    // The units past a window's end that the reading may look at.
    for (std::size_t want = sizes_.window;; want *= 2) {
        if (!Fill(want + sizes_.margin)) {
            if (text_.empty())
                return Read::End;
            cut(text_, state_, text_.size());
            Took({text_.size(), {}});
            return Read::Window;
        }
        if (std::optional<HtmlPlaces::Cut> found = cut(text_, state_, want)) {
            cuts_.push_back(*found);
            Took(std::move(*found));
            return Read::Window;
        }
        if (want >= sizes_.most)
            return Read::Uncut;
    }
}

PageWindows::Read PageWindows::Next(std::u16string& window, HtmlPlaces::ReadingState& state) {
    // The rest of the page after the last cut, as long as a window at most.
    const std::size_t at = next_ < cuts_.size() ? cuts_[next_].at : static_cast<std::size_t>(-1);
    Fill(at);
    if (text_.empty())
        return Read::End;
    window.assign(text_, 0, std::min(at, text_.size()));
    state = state_;
    Took(next_ < cuts_.size() ? cuts_[next_++] : HtmlPlaces::Cut{text_.size(), {}});
    return Read::Window;
}
