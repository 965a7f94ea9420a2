#include "core/batch/MailAddressFile.h"

#include "core/batch/AddressRewrite.h"
#include "core/batch/BatchFiles.h"
#include "core/batch/HiddenDecoys.h"
#include "core/batch/PageWindows.h"
#include "core/batch/RiskCheck.h"
#include "core/ocr/LineList.h"
#include "core/ocr/ReplacedText.h"
#include "core/ocr/cSearchMA.h"
#include "core/settings/Settings.h"
#include "core/text/CodePage.h"
#include "core/text/TextFile.h"
#include "core/text/Utf.h"
#include "core/text/mPath.h"
#include "engine/VentleCore.h"

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

// The addresses and the extra strings rewritten where each occurrence stands
// (the mixed form inside markup, the form E in body text, look-alikes only
// where a person reads them), then the custom replacements, by one engine.
class PageRewrite {
public:
    PageRewrite(const BatchOptions& batch, bool xhtml, const ProgressCallback& progress)
        : batch_(batch), xhtml_(xhtml),
          // An XHTML page takes the reference form for hidden decoys too:
          // the rule's file or block is left to pages a browser reads as HTML.
          plainEncodeType_(xhtml ? CharacterForm(batch.encodeType) : batch.encodeType),
          core_(EngineFor(plainEncodeType_, batch, xhtml), CodePage::ProgramTwoByteRule()),
          progress_(progress) {}

    // The address rewrite, left to be applied.
    PlacedRewrite::Rewritten
    Addresses(const std::u16string& page, const std::u16string& addresses,
              const std::u16string& extra, cOCREngine* ocr, PlacedRewrite::Passes& passes,
              const std::function<bool(const PlacedRewrite::Spot&)>& only = {}) {
        targets_ = DistinctLineListItems(addresses);
        for (auto& item : LineListItems(extra))
            targets_.push_back(std::move(item));
        TakeForms(ocr, only);
        // The custom replacements leave what the address rewrite put in alone.
        return PlannedAddressRewrite(page, targets_, core_, forms_, Turn(), &passes);
    }

    // The address rewrite of a page read in windows, its addresses found.
    std::unique_ptr<WindowedAddressRewrite> Windowed(const std::vector<std::u16string>& addresses,
                                                     cOCREngine* ocr) {
        targets_ = addresses;
        TakeForms(ocr, {});
        return std::make_unique<WindowedAddressRewrite>(targets_, core_, forms_);
    }

    // The progress told at each target's turn.
    std::function<void(std::size_t)> Turn() {
        return [this](std::size_t) {
            if (progress_)
                progress_(++done_, targets_.size());
        };
    }

    // The page as the settings file's custom replacements leave it.
    std::u16string Finished(std::u16string text, PlacedRewrite::Passes& passes) {
        if (!batch_.settingsFile.empty())
            text = RiskCheck::ApplyCustomReplacements(std::move(text),
                                                      cIniControl(batch_.settingsFile), core_,
                                                      plainEncodeType_, &passes, !xhtml_);
        Done();
        return text;
    }

    // The progress at its end, told once.
    void Done() {
        if (progress_ && done_ < targets_.size())
            progress_(targets_.size(), targets_.size());
        done_ = targets_.size();
    }

private:
    void TakeForms(cOCREngine* ocr, const std::function<bool(const PlacedRewrite::Spot&)>& only) {
        forms_ = {};
        forms_.textEncodeType = plainEncodeType_;
        forms_.only = only;
        // Addresses in JSON data (JSON-LD) lose their plain "@" to the escape
        // that keeps their value; no reference reaches them there.
        forms_.jsonStrings = true;
        forms_.noScript = !xhtml_;
        if (ocr)
            forms_.lookAlike = [ocr](const std::u16string& text) {
                std::u16string alike = text;
                ocr->Execute_OCR_step(text, alike);
                return alike;
            };
    }

    static EngineOptions EngineFor(int encodeType, const BatchOptions& batch, bool xhtml) {
        EngineOptions options =
            EnginePresets::Address(encodeType, static_cast<short>(batch.hexCode));
        options.xhtml = xhtml;
        return options;
    }

    const BatchOptions& batch_;
    bool xhtml_;
    int plainEncodeType_;
    VentleCore core_;
    ProgressCallback progress_;
    std::vector<std::u16string> targets_;
    AddressForms forms_;
    std::size_t done_ = 0;
};

std::u16string RewrittenPage(const std::u16string& page, const std::u16string& addresses,
                             std::size_t limit, const BatchOptions& batch, cOCREngine* ocr,
                             bool xhtml,
                             const std::function<bool(const PlacedRewrite::Spot&)>& only = {}) {
    PageRewrite rewrite(batch, xhtml, {});
    PlacedRewrite::Passes passes;
    passes.limit = limit;
    std::u16string text = rewrite.Addresses(page, addresses, u"", ocr, passes, only).Text(&passes);
    return rewrite.Finished(std::move(text), passes);
}

// Writes the rewritten page as it is applied, never whole in memory; false,
// with nothing written, when it turns out to hold decoys or link data, which
// ask for elements in its head: it is then written whole.
bool WroteAsApplied(const PlacedRewrite::Rewritten& rewritten, const std::u16string& destination,
                    const TextFormat& format);

// Pieces handed on to the destination until a decoy or link data shows.
class WatchedWrite {
public:
    WatchedWrite(const std::u16string& destination, const TextFormat& format)
        : output_(destination, &format, true) {}
    void operator()(std::u16string_view piece) {
        marked_ = marked_ || watch_.Sees(piece);
        if (!marked_)
            output_.Write(piece);
    }
    bool Marked() const { return marked_; }
    void Commit() { output_.Commit(); }

private:
    TextFileWriter output_;
    HiddenDecoys::MarkerWatch watch_;
    bool marked_ = false;
};

// The address encoder's rewrite of a page read in windows and written as it
// is made, with no more of the page held than a window; whether the written
// page holds decoys. None, with nothing written, where the page asks for the
// whole-page rewrite: it cannot be read (that reading tells why), holds
// decoys or link data already, has no cut in the most units of a window or
// might grow past the limit.
std::optional<bool> RewroteInWindows(const BatchFiles::Paths& paths, const BatchOptions& options,
                                     const ProgressCallback& progress, const WindowSizes& sizes) {
    const PageReading reading = BatchFiles::ReadingOfPage(paths.Source);
    std::optional<ScannedPage> scan;
    try {
        scan =
            ScanPage(paths.Source, reading, options.ocrDefence ? "/OE" : "/E", options.seed, sizes);
    } catch (const FileError&) {
        return std::nullopt;
    }
    if (!scan || scan->marked)
        return std::nullopt;
    BatchFiles::RepeatableDraws draws(scan->hash);
    std::unique_ptr<cOCREngine> ocr;
    if (options.ocrDefence)
        ocr = BatchFiles::OcrEngine(options);
    if (scan->addresses.empty()) {
        BatchFiles::CopyOver(paths);
        return false;
    }
    const bool xhtml = BatchFiles::IsXhtmlPage(paths.Source, scan->start);
    const std::size_t limit = BatchFiles::ResultLimit(scan->size) - scan->size;
    std::optional<PageRewrite> rewrite;
    std::unique_ptr<WindowedAddressRewrite> windowed;
    const auto start = [&] {
        windowed.reset();
        rewrite.emplace(options, xhtml, progress);
        windowed = rewrite->Windowed(scan->addresses, ocr.get());
    };
    start();
    std::optional<PageWindows> windows(std::in_place, paths.Source, reading, sizes);
    // The first reading, each window taken by take(text, base, state,
    // before) as PageWindows asks, until stop says the rest is not needed;
    // false when the page cuts nowhere in a window's most units.
    const auto firstReading = [&](const auto& take, const auto& stop) {
        std::size_t base = 0;
        for (;;) {
            const PageWindows::Read read =
                windows->Next([&](std::u16string_view text, const HtmlPlaces::ReadingState& from,
                                  std::size_t before) {
                    std::optional<HtmlPlaces::Cut> cut = take(text, base, from, before);
                    if (cut)
                        base += cut->at;
                    return cut;
                });
            if (read != PageWindows::Read::Window)
                return read == PageWindows::Read::End;
            if (stop())
                return true;
        }
    };
    // The windows read again, each taken by take(window, base, state).
    const auto readAgain = [&](const auto& take) {
        windows->Again();
        std::u16string window;
        HtmlPlaces::ReadingState state;
        for (std::size_t base = 0; windows->Next(window, state) == PageWindows::Read::Window;
             base += window.size())
            take(window, base, state);
    };
    const auto finish = [&](WatchedWrite& output) -> std::optional<bool> {
        if (output.Marked() || windowed->MostGrowth() > limit)
            return std::nullopt;
        windowed->Turns(rewrite->Turn());
        rewrite->Done();
        output.Commit();
        return false;
    };
    // Under a caller's seed the draws cannot start again: the texts are made first.
    const bool restarts = draws.Restart();
    if (restarts) {
        {
            WatchedWrite output(paths.Destination, scan->format);
            if (!firstReading(
                    [&](std::u16string_view text, std::size_t base,
                        const HtmlPlaces::ReadingState& from, std::size_t before) {
                        return windowed->WriteAsMade(text, base, from, before, std::ref(output));
                    },
                    [&] { return output.Marked() || !windowed->MadeInTurn(); }) ||
                output.Marked())
                return std::nullopt;
            if (windowed->MadeInTurn())
                return finish(output);
        }
        draws.Restart();
        start();
        // The first reading stopped where a text came out of turn.
        windows.emplace(paths.Source, reading, sizes);
    }
    if (!firstReading([&](std::u16string_view text, std::size_t base,
                          const HtmlPlaces::ReadingState& from,
                          std::size_t before) { return windowed->See(text, base, from, before); },
                      [] { return false; }))
        return std::nullopt;
    windowed->Draw();
    ocr.reset();
    if (windowed->MostGrowth() > limit)
        return std::nullopt;
    WatchedWrite output(paths.Destination, scan->format);
    readAgain([&](std::u16string_view window, std::size_t, const HtmlPlaces::ReadingState& from) {
        windowed->Write(window, from, std::ref(output));
    });
    return finish(output);
}

bool WroteAsApplied(const PlacedRewrite::Rewritten& rewritten, const std::u16string& destination,
                    const TextFormat& format) {
    WatchedWrite output(destination, format);
    rewritten.WriteTo(std::ref(output));
    if (output.Marked())
        return false;
    output.Commit();
    return true;
}

} // namespace

namespace {

// The page with every other character converted around the addresses
// rewritten in it; the references and the percent escapes they got keep
// what they stand for, the decoys' markup stays markup.
std::u16string ConvertedAround(const std::u16string& page, EngineOptions options, bool xhtml) {
    options.xhtml = xhtml;
    VentleCore core(options, CodePage::ProgramTwoByteRule());
    return core.ConvertStrings(page, u"");
}

// around: the options of the pass over the rest of the page after the
// address rewrite (the page encoder's), or none (the address encoder's).
// windows: how a page whose rewrite nothing follows is read, none to read
// it whole.
bool RewriteFile(const std::u16string& source, const std::u16string& destination,
                 const BatchOptions& options, const ProgressCallback& progress,
                 const std::optional<std::u16string>& treeRoot, const EngineOptions* around,
                 const std::optional<WindowSizes>& windows = std::nullopt) {
    const BatchFiles::Paths paths = BatchFiles::Resolve(source, destination);
    // The forms with hidden decoys ask for an element in the page's head.
    if (windows && !around && options.settingsFile.empty() && options.customStringsFile.empty() &&
        !HasHiddenDecoys(options.encodeType) && paths.Source != u"-" && paths.Destination != u"-")
        if (const std::optional<bool> decoys = RewroteInWindows(paths, options, progress, *windows))
            return *decoys;
    TextFormat format;
    std::u16string page =
        ReadPageFile(paths.Source, BatchFiles::ReadingOfPage(paths.Source), &format);
    const char* processor =
        around ? (options.ocrDefence ? "/OFE" : "/FE") : (options.ocrDefence ? "/OE" : "/E");
    const BatchFiles::RepeatableDraws draws(page, processor, options.seed);
    const std::u16string addresses = cSearchMA().SearchMailAddress(page);
    if (!options.settingsFile.empty())
        BatchFiles::RequireDataFile(options.settingsFile);
    std::unique_ptr<cOCREngine> ocr;
    if (options.ocrDefence)
        ocr = BatchFiles::OcrEngine(options);
    std::u16string extra;
    if (!options.customStringsFile.empty())
        extra = BatchFiles::ReadLineList(options.customStringsFile);
    if (page.empty() || (addresses.empty() && extra.empty() && !around)) {
        BatchFiles::CopyOver(paths);
        return HiddenDecoys::Holds(page);
    }
    const bool xhtml = BatchFiles::IsXhtmlPage(paths.Source, page);
    PageRewrite rewrite(options, xhtml, progress);
    PlacedRewrite::Passes passes;
    passes.limit = BatchFiles::ResultLimit(page.size());
    const PlacedRewrite::Rewritten rewritten = BatchFiles::WithinLimit(
        paths, [&] { return rewrite.Addresses(page, addresses, extra, ocr.get(), passes); });
    ocr.reset();
    // Where nothing follows the rewrite, its result goes to the file as it is made.
    if (!around && options.settingsFile.empty() && paths.Destination != u"-") {
        rewrite.Done();
        if (WroteAsApplied(rewritten, paths.Destination, format))
            return false;
    }
    std::u16string result = BatchFiles::WithinLimit(paths, [&] {
        std::u16string text = rewrite.Finished(rewritten.Text(&passes), passes);
        if (around)
            text = ConvertedAround(text, *around, xhtml);
        return text;
    });
    // Only the result is held while it is written.
    std::u16string().swap(page);
    const std::u16string written = HiddenDecoys::WithHidingRule(std::move(result), treeRoot);
    WriteTextFile(paths.Destination, written, &format, true);
    if (!treeRoot && paths.Destination != u"-")
        WriteScriptFileFor(paths.Destination, written);
    return HiddenDecoys::Holds(written);
}

} // namespace

bool EncodeMailAddressesInFile(const std::u16string& source, const std::u16string& destination,
                               const BatchOptions& options, const ProgressCallback& progress,
                               const std::optional<std::u16string>& treeRoot) {
    return RewriteFile(source, destination, options, progress, treeRoot, nullptr, WindowSizes{});
}

bool EncodeMailAddressesReading(const std::u16string& source, const std::u16string& destination,
                                const BatchOptions& options,
                                const std::optional<WindowSizes>& windows) {
    return RewriteFile(source, destination, options, {}, std::nullopt, nullptr, windows);
}

bool EncodePageFileWithDecoys(const std::u16string& source, const std::u16string& destination,
                              const BatchOptions& options, const ProgressCallback& progress,
                              const std::optional<std::u16string>& treeRoot) {
    return RewriteFile(source, destination, options, progress, treeRoot, &EnginePresets::WholePage);
}

std::u16string WithDecoysAround(const std::u16string& html, const BatchOptions& options,
                                const EngineOptions& around) {
    std::unique_ptr<cOCREngine> ocr;
    if (options.ocrDefence)
        ocr = BatchFiles::OcrEngine(options);
    const std::u16string rewritten =
        RewrittenPage(html, cSearchMA().SearchMailAddress(html),
                      BatchFiles::ResultLimit(html.size()), options, ocr.get(), false);
    return HiddenDecoys::WithHidingRule(ConvertedAround(rewritten, around, false), std::nullopt);
}

std::u16string ScriptFileBeside(const std::u16string& page) {
    return mPath::FolderOf(page) + std::u16string(HiddenDecoys::ScriptName);
}

void WriteScriptFileFor(const std::u16string& page, const std::u16string& html) {
    if (HiddenDecoys::HoldsLinkData(html))
        BatchFiles::WriteIfChanged(ScriptFileBeside(page), HiddenDecoys::ScriptText());
}

std::u16string ProtectAddressesAt(const std::u16string& page,
                                  const std::vector<std::pair<std::size_t, std::u16string>>& at,
                                  const BatchOptions& options, bool xhtml) {
    std::u16string addresses;
    std::set<std::size_t> starts;
    for (const auto& [start, address] : at) {
        addresses += address + u"\r\n";
        starts.insert(start);
    }
    const BatchFiles::RepeatableDraws draws(page, "/E", options.seed);
    return HiddenDecoys::WithHidingRule(
        RewrittenPage(
            page, addresses, BatchFiles::ResultLimit(page.size()), options, nullptr, xhtml,
            [&starts](const PlacedRewrite::Spot& spot) { return starts.contains(spot.start); }),
        std::nullopt);
}
