#include "core/batch/PageFile.h"

#include "core/batch/AddressRewrite.h"
#include "core/batch/BatchFiles.h"
#include "core/batch/ExposedAddresses.h"
#include "core/ocr/LineList.h"
#include "core/ocr/ReplacedText.h"
#include "core/ocr/cSearchMA.h"
#include "core/text/CodePage.h"
#include "core/text/TextFile.h"
#include "core/text/Utf.h"
#include "core/text/mPath.h"
#include "engine/VentleCore.h"

#include <sys/stat.h>

namespace {

constexpr std::size_t ConversionStep = 1 << 20;

// Where a piece of a step-wise conversion may start: right after a line
// break. The engine's state carries over from one call to the next; a line
// break leaves no reference, prefix or "href=" half read, as long as the next
// line does not itself begin with an "h" (the engine only arms on a quote
// after at least six characters of its own call).
template <typename Unit> bool IsPieceStart(std::basic_string_view<Unit> text, std::size_t at) {
    return at >= 2 && at < text.size() && text[at - 2] == '\r' && text[at - 1] == '\n' &&
           text[at] != 'h' && text[at] != 'H';
}

// Where the next piece starts, at least ConversionStep characters on.
std::size_t NextPieceStart(std::u16string_view text, std::size_t from) {
    for (std::size_t at = text.find(u"\r\n", from + ConversionStep); at != text.npos;
         at = text.find(u"\r\n", at + 2))
        if (IsPieceStart(text, at + 2))
            return at + 2;
    return text.size();
}

// The last place in text where a piece may start; 0 when there is none.
template <typename Unit> std::size_t LastPieceStart(std::basic_string_view<Unit> text) {
    for (std::size_t at = text.rfind(Unit('\n')); at != text.npos && at > 1;
         at = text.rfind(Unit('\n'), at - 1))
        if (IsPieceStart(text, at + 1))
            return at + 1;
    return 0;
}

// Converts the text in line-aligned pieces, so that a long page reports its
// progress: convert is given each piece in turn, and what it makes of them,
// joined, is what one call makes of the whole text.
template <typename Convert>
void ConvertInPieces(const std::u16string& text, const ProgressCallback& progress,
                     const Convert& convert) {
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = NextPieceStart(text, start);
        convert(std::u16string_view(text).substr(start, end - start));
        start = end;
        if (progress)
            progress(start, text.size());
    }
}

void ConvertInPieces(VentleCore& core, const std::u16string& text, const ProgressCallback& progress,
                     const VentleCore::Sink& take) {
    ConvertInPieces(text, progress,
                    [&](std::u16string_view piece) { core.ConvertStrings(piece, u"", take); });
}

// Where the engine's output goes to a file written in UTF-8: its UTF-8 scan
// writes it straight there.
VentleCore::Utf8Sink Utf8Writer(TextFileWriter& output) {
    return [&output](std::u8string_view part) {
        output.WriteUtf8({reinterpret_cast<const char*>(part.data()), part.size()});
    };
}

// The progress of pass of passes over the page's text, which counts
// characters, in bytes of the file.
ProgressCallback InFileBytes(const ProgressCallback& progress, std::size_t fileBytes, int pass,
                             int passes) {
    if (!progress)
        return {};
    return [=](std::size_t done, std::size_t total) {
        const std::size_t bytes = total == 0 ? fileBytes : done * fileBytes / total;
        progress((bytes + pass * fileBytes) / passes, fileBytes);
    };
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

// ConvertInPieces onto a file written in UTF-8, each piece through the
// engine's UTF-8 scan; a piece that UTF-8 cannot hold (a lone surrogate) goes
// through its UTF-16 scan.
void ConvertUtf8InPieces(VentleCore& core, const std::u16string& text,
                         const ProgressCallback& progress, TextFileWriter& output) {
    const VentleCore::Utf8Sink write = Utf8Writer(output);
    std::string bytes;
    ConvertInPieces(text, progress, [&](std::u16string_view piece) {
        bytes.clear();
        if (Utf::AppendUtf8(piece, bytes) == std::string::npos)
            core.ConvertUtf8({reinterpret_cast<const char8_t*>(bytes.data()), bytes.size()}, write);
        else
            core.ConvertStrings(piece, u"",
                                [&output](std::u16string_view part) { output.Write(part); });
    });
}

// The look-alike step over the page's addresses and the extra strings, after
// which only the link targets have been encoded.
std::u16string ProtectedPage(VentleCore& core, const std::u16string& text,
                             const std::u16string& list, cOCREngine& ocr, std::size_t limit,
                             const ProgressCallback& progress) {
    core.SetOptions(EnginePresets::LinkTargetsOnly(0, 1));
    std::u16string converted;
    ConvertInPieces(core, text, progress,
                    [&converted](std::u16string_view part) { converted += part; });
    const std::vector<std::u16string> items = DistinctLineListItems(list);
    PlacedRewrite::Passes passes;
    passes.limit = limit;
    return PlaceLookAlikes(
        converted, items,
        [&ocr](const std::u16string& item) {
            std::u16string alike;
            ocr.Execute_OCR_step(item, alike);
            return alike;
        },
        &passes);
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
    TextFileReader reader(paths.Source, BatchFiles::ReadingOfPage(paths.Source));
    // Without the look-alike step the page is converted as it is read, and
    // is never whole in memory. A page read as UTF-8 is written in UTF-8,
    // which the engine's UTF-8 scan makes in the whole-page forms.
    if (!options.ocrDefence && reader.ReadsUtf8()) {
        std::string first;
        reader.AppendNext(first);
        EncodeAsRead(reader, std::move(first), paths, options, progress);
        return;
    }
    std::u16string text;
    reader.AppendNext(text);
    if (!options.ocrDefence) {
        EncodeAsRead(reader, std::move(text), paths, options, progress);
        return;
    }
    // The look-alike step needs the whole page.
    while (reader.AppendNext(text)) {
    }
    if (text.empty()) {
        BatchFiles::CopyOver(paths);
        return;
    }
    const BatchFiles::RepeatableDraws draws(text, "/OFE", options.seed);

    // An XHTML page takes only the named references XML knows.
    EngineOptions wholePage = EnginePresets::WholePage;
    wholePage.xhtml = BatchFiles::IsXhtmlPage(paths.Source, text);
    VentleCore core(wholePage, CodePage::ProgramTwoByteRule());
    const std::unique_ptr<cOCREngine> ocr = BatchFiles::OcrEngine(options);
    std::u16string list = cSearchMA().SearchMailAddress(text);
    // The strings of "-T" are to be protected: the engine must know them too.
    if (!options.customStringsFile.empty())
        list += BatchFiles::ReadLineList(options.customStringsFile);
    const std::size_t fileBytes = reader.BytesRead();
    if (!list.empty()) {
        text = BatchFiles::WithinLimit(paths, [&] {
            return ProtectedPage(core, text, list, *ocr, BatchFiles::ResultLimit(text.size()),
                                 InFileBytes(progress, fileBytes, 0, 2));
        });
        core.InitializeProperty();
        core.SetOptions(EnginePresets::AroundLinks(wholePage));
    }
    // Each piece goes to the file as it is made: the converted page is never
    // whole in memory.
    TextFileWriter output(paths.Destination, &reader.Format(), true);
    const int passes = list.empty() ? 1 : 2;
    const ProgressCallback lastPass = InFileBytes(progress, fileBytes, passes - 1, passes);
    if (reader.ReadsUtf8() && output.WritesUtf8() && core.ConvertsUtf8())
        ConvertUtf8InPieces(core, text, lastPass, output);
    else
        ConvertInPieces(core, text, lastPass,
                        [&output](std::u16string_view part) { output.Write(part); });
    output.Commit();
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
