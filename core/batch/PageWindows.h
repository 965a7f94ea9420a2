#pragma once

#include "core/batch/HtmlPlaces.h"
#include "core/batch/Progress.h"
#include "core/text/PieceWatch.h"
#include "core/text/TextFile.h"
#include "engine/Random.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a page too long to hold whole is read a window at a time.
struct WindowSizes {
    // A window ends at the last cut before so many units; where there is
    // none, before twice as many, and so on.
    std::size_t window = 1 << 20;
    // The most units a window may hold: a page that cuts nowhere in them is
    // read whole.
    std::size_t most = 1 << 23;
    // How far past a window's end its last token may be read (more than any
    // character reference's and end tag's reach).
    std::size_t margin = 4096;
};

// What a first reading of a page tells of the whole before it is rewritten.
struct ScannedPage {
    Random::ContentHash hash;
    // Its mail addresses, each once, in the order they first stand there.
    std::vector<std::u16string> addresses;
    // The page's first units, enough to tell an XML declaration.
    std::u16string start;
    std::size_t size = 0;
    // It holds a decoy or link data already.
    bool marked = false;
    // It holds "mailto:", in any letters.
    bool mailto = false;
    TextFormat format;
};

// Whether the text holds "mailto:", in any letters.
bool HoldsMailto(std::u16string_view text);

// Follows a text handed on in pieces: whether it holds "mailto:" so far.
class MailtoWatch : public PieceWatch {
public:
    MailtoWatch() : PieceWatch(HoldsMailto, 7) {}
};

// The page read once, piece by piece; none when a run of the characters of
// an address is longer than the most units of sizes. kind, base: as for
// Random::ContentSeed. progress, when set, is told the bytes read of the
// file's. Throws FileError.
std::optional<ScannedPage> ScanPage(const std::u16string& path, const PageReading& reading,
                                    std::string_view kind, std::uint64_t base,
                                    const WindowSizes& sizes,
                                    const ProgressCallback& progress = {});

// A page read window by window, each ending at a cut (HtmlPlaces::Cut) and
// only one held: once to find the cuts, then again as often as asked, with
// the same windows.
class PageWindows {
public:
    PageWindows(const std::u16string& path, const PageReading& reading, const WindowSizes& sizes);

    enum class Read { Window, End, Uncut };
    // The first reading: cut is handed the text ahead, read from state, and
    // a place in it; it takes the window up to the last cut at or before that
    // place (the whole text, the rest of the page, where the place is not
    // inside it) and returns the cut, or none when it stands nowhere there.
    // Uncut when no cut stands in the most units of the sizes. Throws
    // FileError.
    using Cutting = std::function<std::optional<HtmlPlaces::Cut>(
        std::u16string_view text, const HtmlPlaces::ReadingState& state, std::size_t before)>;
    Read Next(const Cutting& cut);
    // From the start of the page again.
    void Again();
    // A reading again: the next window and where the reading stands at its
    // start. Throws FileError.
    Read Next(std::u16string& window, HtmlPlaces::ReadingState& state);

private:
    bool Fill(std::size_t units);
    void Took(HtmlPlaces::Cut cut);

    std::u16string path_;
    PageReading reading_;
    WindowSizes sizes_;
    std::optional<TextFileReader> reader_;
    bool more_ = true;
    // What is read and not yet in a window.
    std::u16string text_;
    HtmlPlaces::ReadingState state_;
    // The cuts of the first reading, each from the one before.
    std::vector<HtmlPlaces::Cut> cuts_;
    std::size_t next_ = 0;
};
