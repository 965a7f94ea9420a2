#pragma once

#include "core/batch/BatchOptions.h"
#include "core/ocr/ReplacedText.h"
#include "core/ocr/cOCREngine.h"
#include "core/text/FileError.h"
#include "core/text/TextFile.h"
#include "engine/Random.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// File steps shared by the batch processors.
namespace BatchFiles {

struct Paths {
    std::u16string Source;
    std::u16string Destination;
};

// The source made absolute against the current folder, the destination
// against the source's folder.
Paths Resolve(const std::u16string& source, const std::u16string& destination);

// Replaces the destination by a byte-for-byte copy of the source, atomically;
// nothing is done when both are the same path. Throws FileError.
void CopyOver(const Paths& paths);

// Writes a file the run adds beside the pages, unless it already holds the
// bytes. Throws FileError.
void WriteIfChanged(const std::u16string& path, const std::string& bytes);

// While one lives, the draws of the thread's conversions follow a seed made
// from the page (the text read before converting starts), the processor and
// the run's seed base ("--seed"): the same page and options give the same bytes on every run, on
// any thread, and different pages look different. A seed already fixed on the thread (a caller's
// own) stays.
class RepeatableDraws {
public:
    RepeatableDraws(std::u16string_view page, std::string_view processor, std::uint64_t base);
    // The same for a page hashed as it was read.
    explicit RepeatableDraws(const Random::ContentHash& page);

    // Starts the page's draws again; false, with nothing done, under a
    // caller's seed.
    bool Restart();

private:
    std::optional<Random::FixedSeed> seed_;
};

// How a page of the run is read: in its own encoding, the program's code
// page where the page declares none.
PageReading ReadingOfPage(const std::u16string& path);

// Whether the page is parsed as XML: an .xhtml file, or a page that begins
// with an XML declaration.
bool IsXhtmlPage(const std::u16string& path, std::u16string_view text);

// Throws FileError when the file named on the command line cannot be read.
void RequireReadable(const std::u16string& path);

// Throws FileError when a settings-style data file named on the command line
// ("-S", "-C") cannot be read, or does not decode: without a byte-order mark
// it is read as UTF-8 when it is valid UTF-8, else in the program's code page,
// and a file that is neither is refused rather than half read.
void RequireDataFile(const std::u16string& path);

// The look-alike engine of a run, on the dictionary ("-C") and the custom
// strings file ("-T") of the command line where they are given, else on the
// configured ones. Throws FileError when a given file cannot be read.
std::unique_ptr<cOCREngine> OcrEngine(const BatchOptions& options);

// The lines of a line-list file named on the command line ("-T"), each
// followed by CR LF: a file named there must exist. Throws FileError.
std::u16string ReadLineList(const std::u16string& path);

// The length the text of a run may grow to: 64 times the source text, and at
// least 1 MiB, in UTF-16 units (a text longer than that takes more bytes than
// that in any encoding). Long custom replacements and look-alikes, each of
// which may stand for one character, could otherwise make a page of any size.
std::size_t ResultLimit(std::size_t sourceLength);

// What step returns; a text that would outgrow its limit throws FileError
// "<destination>: the result would exceed N bytes" instead.
template <class Step> auto WithinLimit(const Paths& paths, Step&& step) {
    try {
        return step();
    } catch (const ResultTooLarge& error) {
        throw FileError(paths.Destination, error.what());
    }
}

} // namespace BatchFiles
