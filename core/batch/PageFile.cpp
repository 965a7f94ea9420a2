#include "core/batch/PageFile.h"

#include "core/batch/BatchFiles.h"
#include "core/batch/ExposedAddresses.h"
#include "core/batch/LookAlikePage.h"
#include "core/batch/PagePieces.h"
#include "core/ocr/cSearchMA.h"
#include "core/text/CodePage.h"
#include "core/text/TextFile.h"
#include "core/text/Utf.h"
#include "core/text/mPath.h"
#include "engine/VentleCore.h"

#include <sys/stat.h>

namespace {

using PagePieces::IsPieceStart;
using PagePieces::Utf8Writer;

// The last place in text where a piece may start; 0 when there is none.
template <typename Unit> std::size_t LastPieceStart(std::basic_string_view<Unit> text) {
    for (std::size_t at = text.rfind(Unit('\n')); at != text.npos && at > 1;
         at = text.rfind(Unit('\n'), at - 1))
        if (IsPieceStart(text, at + 1))
            return at + 1;
    return 0;
}

// The first place from from on where a piece may start; the text's end when
// there is none.
template <typename Unit>
std::size_t FirstPieceStart(std::basic_string_view<Unit> text, std::size_t from = 0) {
    const Unit lineBreak[] = {'\r', '\n'};
    const std::basic_string_view<Unit> crLf(lineBreak, 2);
    for (std::size_t at = text.find(crLf, from); at != text.npos; at = text.find(crLf, at + 2))
        if (IsPieceStart(text, at + 2))
            return at + 2;
    return text.size();
}

// Text read in UTF-8 as the engine takes it.
std::u8string_view AsUtf8(std::string_view text) {
    return {reinterpret_cast<const char8_t*>(text.data()), text.size()};
}

// The text of a page converted as it is read. It is cut into the pieces
// its conversion has always been cut into (a piece starts where the text
// read so far shows the last place one may start); within a piece, the
// engine is handed the text in parts cut where it says one call would make
// the same of them, so that a page with few line breaks or none is never
// whole in memory either. Text is UTF-16, or UTF-8 (std::string) for a page
// read and written in UTF-8.
template <typename Text> class ConversionAsRead {
public:
    using View = std::basic_string_view<typename Text::value_type>;
    ConversionAsRead(const VentleCore& core, std::function<void(View)> convert)
        : core_(core), convert_(std::move(convert)) {}

    // The text read and not yet converted, which the reading appends to.
    Text& Waiting() { return waiting_; }
    // Converts what waits, up to its last seamless cut before limit.
    void ConvertSeamless(std::size_t limit) {
        const View before = View(waiting_).substr(0, limit);
        if constexpr (std::is_same_v<Text, std::string>)
            Take(core_.LastSeamlessCut(AsUtf8(before)));
        else
            Take(core_.LastSeamlessCut(before));
    }
    // Ends the piece before end: the rest of one call of the engine.
    void EndPiece(std::size_t end) { Take(end); }

private:
    void Take(std::size_t length) {
        if (length == 0)
            return;
        convert_(View(waiting_).substr(0, length));
        waiting_.erase(0, length);
    }

    const VentleCore& core_;
    std::function<void(View)> convert_;
    Text waiting_;
};

// A first piece longer than this is not held until it has come whole (for
// its hash, which decides the draws): the file is read twice instead. Every
// page can be (standard input is read from a copy of it).
constexpr std::size_t LongestHeldFirstPiece = 2 << 20;

// The page's first piece, read in parts and hashed: its text, unless it was
// too long to hold, and whether an XML declaration begins it.
template <typename Text> struct FirstPiece {
    Text text;
    bool held = true;
    bool xhtml = false;
};

// The first characters of a page's text, as far as they are ASCII, in UTF-16:
// all that tells an XML declaration.
std::u16string AsciiStart(std::string_view text) {
    std::u16string start;
    for (const char c : text.substr(0, 6)) {
        if (static_cast<unsigned char>(c) >= 0x80)
            break;
        start += static_cast<char16_t>(c);
    }
    return start;
}
std::u16string_view AsciiStart(std::u16string_view text) {
    return text;
}

void Hash(Random::ContentHash& hash, const std::u16string& text) {
    hash.Add(text);
}
void Hash(Random::ContentHash& hash, const std::string& text) {
    hash.AddUtf8(AsUtf8(text));
}

// Reads the first piece, which decides the page's draws, into hash.
template <typename Text>
FirstPiece<Text> ReadFirstPiece(TextFileReader& reader, const std::u16string& path,
                                Random::ContentHash& hash) {
    // "<?xml" and a blank.
    constexpr std::size_t declaration = 6;
    FirstPiece<Text> first;
    bool xhtmlTold = false;
    while (!reader.FirstPieceRead() && reader.AppendPart(first.text)) {
        if (!xhtmlTold && first.text.size() >= declaration) {
            first.xhtml = BatchFiles::IsXhtmlPage(path, AsciiStart(first.text));
            xhtmlTold = true;
        }
        if (first.held && first.text.size() > LongestHeldFirstPiece) {
            first.held = false;
            Hash(hash, first.text);
            // What was held is not needed again.
            Text().swap(first.text);
        } else if (!first.held) {
            Hash(hash, first.text);
            first.text.clear();
        }
    }
    if (!xhtmlTold)
        first.xhtml = BatchFiles::IsXhtmlPage(path, AsciiStart(first.text));
    Hash(hash, first.text);
    return first;
}

// Reads the rest of the page into conversion and converts it: the rest of
// the first piece, then piece by piece.
template <typename Text>
void ConvertAsRead(TextFileReader& reader, ConversionAsRead<Text>& conversion,
                   const ProgressCallback& progress) {
    using View = std::basic_string_view<typename Text::value_type>;
    Text& text = conversion.Waiting();
    const auto report = [&] {
        if (progress)
            progress(reader.BytesRead(), reader.FileSize());
    };
    // The first piece may end at any line break of its text.
    for (bool more = true; more;) {
        conversion.ConvertSeamless(FirstPieceStart(View(text)));
        more = !reader.FirstPieceRead() && reader.AppendPart(text);
        report();
    }
    // Each piece is converted once the text after it shows that it may end there.
    for (bool more = true; more;) {
        more = reader.AppendNext(text);
        conversion.EndPiece(more ? LastPieceStart(View(text)) : text.size());
        conversion.ConvertSeamless(text.size());
        report();
    }
}

// "/FE" without the look-alike step: the page is converted as it is read.
// A page read in UTF-8 (Text std::string), whose output is UTF-8 too, never
// becomes UTF-16; its first piece decides the draws and whether the page is
// XHTML as its UTF-16 text would.
template <typename Text>
void EncodeAsRead(TextFileReader& reader, const PageReading& reading,
                  const BatchFiles::Paths& paths, const BatchOptions& options,
                  const ProgressCallback& progress) {
    Random::ContentHash hash("/FE", options.seed);
    FirstPiece<Text> first = ReadFirstPiece<Text>(reader, paths.Source, hash);
    if (first.held && first.text.empty()) {
        BatchFiles::CopyOver(paths);
        return;
    }
    const BatchFiles::RepeatableDraws draws(hash);
    EngineOptions wholePage = EnginePresets::WholePage;
    wholePage.xhtml = first.xhtml;
    // The engine writes the file's own line break, which then goes to the
    // file as it stands.
    wholePage.lineBreak = reader.Format().lineBreak;
    VentleCore core(wholePage, CodePage::ProgramTwoByteRule());
    TextFileWriter output(paths.Destination, &reader.Format(), true);
    using View = std::basic_string_view<typename Text::value_type>;
    const VentleCore::Utf8Sink write = Utf8Writer(output);
    ConversionAsRead<Text> conversion(core, [&](View piece) {
        if constexpr (std::is_same_v<Text, std::string>)
            core.ConvertUtf8(AsUtf8(piece), write);
        else
            core.ConvertStrings(piece, u"",
                                [&output](std::u16string_view part) { output.Write(part); });
    });
    if (first.held) {
        conversion.Waiting() = std::move(first.text);
        ConvertAsRead(reader, conversion, progress);
    } else {
        TextFileReader again(paths.Source, reading);
        ConvertAsRead(again, conversion, progress);
    }
    output.Commit();
}

// A page larger than this is not held whole to ask whether encoding it has
// anything to do: the encoding itself reads it a block at a time.
constexpr off_t LargestPageAsked = off_t{16} << 20;

// The bytes' own test, asked of the file a block at a time.
bool FileMayHoldPlainAddress(const std::u16string& path) {
    bool found = false;
    ReadFileBlocks(path, [&found](std::string_view bytes) {
        found = RiskCheck::MayHoldPlainAddress(bytes);
        return !found;
    });
    return found;
}

} // namespace

void EncodePageFile(const std::u16string& source, const std::u16string& destination,
                    const BatchOptions& options, const ProgressCallback& progress) {
    if (source.empty() || destination.empty())
        return;
    const BatchFiles::Paths paths = BatchFiles::Resolve(source, destination);
    if (options.ocrDefence) {
        EncodeLookAlikePage(paths, options, progress);
        return;
    }
    const PageReading reading = BatchFiles::ReadingOfPage(paths.Source);
    TextFileReader reader(paths.Source, reading);
    // Without the look-alike step the page is converted as it is read, and
    // is never whole in memory. A page read as UTF-8 is written in UTF-8,
    // which the engine's UTF-8 scan makes in the whole-page forms.
    if (reader.ReadsUtf8())
        EncodeAsRead<std::string>(reader, reading, paths, options, progress);
    else
        EncodeAsRead<std::u16string>(reader, reading, paths, options, progress);
}

std::vector<std::u16string> AddressesLeftPlain(const std::u16string& source,
                                               const std::u16string& destination) {
    if (source.empty() || destination.empty())
        return {};
    const BatchFiles::Paths paths = BatchFiles::Resolve(source, destination);
    std::vector<std::u16string> left;
    for (const RiskCheck::Exposed& exposed : RiskCheck::ExposedAddresses(
             ReadPageFile(paths.Destination, BatchFiles::ReadingOfPage(paths.Destination)), true))
        if (std::find(left.begin(), left.end(), exposed.address) == left.end())
            left.push_back(exposed.address);
    return left;
}

PlainAddresses PlainAddressesOf(const std::u16string& path, bool askReachable) {
    PlainAddresses plain;
    if (!FileMayHoldPlainAddress(path))
        return plain;
    // Read a block at a time, so that the page's bytes are never held
    // beside its text.
    const std::u16string text = ReadPageFile(path, BatchFiles::ReadingOfPage(path));
    plain.count = cSearchMA::AddressPlaces(text).size();
    plain.reachable = plain.count > 0 && askReachable && RiskCheck::HoldsReachableAddress(text);
    return plain;
}

PlainAddresses ReachableAddressesOfPage(const std::u16string& path) {
    struct stat info {};
    const std::string native = mPath::ToNative(path);
    if (::stat(native.c_str(), &info) == 0 && info.st_size > LargestPageAsked)
        return {0, FileMayHoldPlainAddress(path)};
    return PlainAddressesOf(path, true);
}

bool LeftAsItIsByPageEncoding(const PlainAddresses& addresses,
                              const std::u16string& customStringsFile) {
    return !addresses.reachable && customStringsFile.empty();
}
