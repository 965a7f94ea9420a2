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

// Converts the rest of the file as it is read, after its first piece: each
// piece is converted once the text after it shows that it may end there.
// Text is UTF-16 or, for a page read and written in UTF-8 (convert takes
// std::string), UTF-8 throughout.
template <typename Text, typename Convert>
void ConvertAsRead(TextFileReader& reader, Text text, const ProgressCallback& progress,
                   const Convert& convert) {
    using View = std::basic_string_view<typename Text::value_type>;
    for (bool more = true; more;) {
        more = reader.AppendNext(text);
        const std::size_t end = more ? LastPieceStart(View(text)) : text.size();
        convert(View(text).substr(0, end));
        text.erase(0, end);
        if (progress)
            progress(reader.BytesRead(), reader.FileSize());
    }
}

// ConvertAsRead with the engine on the page's own bytes, where both the page
// and the output are UTF-8: the same output without the UTF-16 text.
void ConvertUtf8AsRead(VentleCore& core, TextFileReader& reader, std::string first,
                       const ProgressCallback& progress, TextFileWriter& output) {
    const VentleCore::Utf8Sink write = Utf8Writer(output);
    ConvertAsRead(reader, std::move(first), progress, [&](std::string_view piece) {
        core.ConvertUtf8({reinterpret_cast<const char8_t*>(piece.data()), piece.size()}, write);
    });
}

// The hash of a page's first piece that seeds its draws.
Random::ContentHash HashOf(const std::u16string& first, std::uint64_t base) {
    Random::ContentHash hash("/FE", base);
    hash.Add(first);
    return hash;
}
Random::ContentHash HashOf(const std::string& first, std::uint64_t base) {
    Random::ContentHash hash("/FE", base);
    hash.AddUtf8({reinterpret_cast<const char8_t*>(first.data()), first.size()});
    return hash;
}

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
std::u16string_view AsciiStart(const std::u16string& text) {
    return text;
}

// "/FE" without the look-alike step, from the page's first piece on: the
// rest is converted as it is read. A page read in UTF-8 (Text std::string),
// whose output is UTF-8 too, never becomes UTF-16; its first piece decides
// the draws and whether the page is XHTML as its UTF-16 text would.
template <typename Text>
void EncodeAsRead(TextFileReader& reader, Text first, const BatchFiles::Paths& paths,
                  const BatchOptions& options, const ProgressCallback& progress) {
    if (first.empty()) {
        BatchFiles::CopyOver(paths);
        return;
    }
    const BatchFiles::RepeatableDraws draws(HashOf(first, options.seed));
    EngineOptions wholePage = EnginePresets::WholePage;
    wholePage.xhtml = BatchFiles::IsXhtmlPage(paths.Source, AsciiStart(first));
    // The engine writes the file's own line break, which then goes to the
    // file as it stands.
    wholePage.lineBreak = reader.Format().lineBreak;
    VentleCore core(wholePage, CodePage::ProgramTwoByteRule());
    TextFileWriter output(paths.Destination, &reader.Format(), true);
    if constexpr (std::is_same_v<Text, std::string>) {
        ConvertUtf8AsRead(core, reader, std::move(first), progress, output);
    } else {
        ConvertAsRead(reader, std::move(first), progress, [&](std::u16string_view piece) {
            core.ConvertStrings(piece, u"",
                                [&output](std::u16string_view part) { output.Write(part); });
        });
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
    TextFileReader reader(paths.Source, BatchFiles::ReadingOfPage(paths.Source));
    // Without the look-alike step the page is converted as it is read, and
    // is never whole in memory. A page read as UTF-8 is written in UTF-8,
    // which the engine's UTF-8 scan makes in the whole-page forms.
    if (reader.ReadsUtf8()) {
        std::string first;
        reader.AppendNext(first);
        EncodeAsRead(reader, std::move(first), paths, options, progress);
        return;
    }
    std::u16string text;
    reader.AppendNext(text);
    EncodeAsRead(reader, std::move(text), paths, options, progress);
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
    std::string bytes = ReadFileBytes(path);
    const PageReading reading = BatchFiles::ReadingOfPage(path);
    const std::u16string text = TextOfFileBytes(path, std::move(bytes), &reading);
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
