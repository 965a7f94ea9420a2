#include "core/batch/MailAddressFile.h"

#include "core/batch/AddressRewrite.h"
#include "core/batch/BatchFiles.h"
#include "core/batch/HiddenDecoys.h"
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
// where a person reads them), then the custom replacements; the page as they
// leave it.
std::u16string RewrittenPage(const std::u16string& page, const std::u16string& addresses,
                             const std::u16string& extra, std::size_t limit,
                             const BatchOptions& batch, cOCREngine* ocr, bool xhtml,
                             const ProgressCallback& progress,
                             const std::function<bool(const PlacedRewrite::Spot&)>& only = {}) {
    // An XHTML page takes the reference form for hidden decoys too: the
    // rule's file or block is left to pages a browser reads as HTML.
    const int plainEncodeType = xhtml ? CharacterForm(batch.encodeType) : batch.encodeType;
    EngineOptions options =
        EnginePresets::Address(plainEncodeType, static_cast<short>(batch.hexCode));
    options.xhtml = xhtml;
    VentleCore core(options, CodePage::ProgramTwoByteRule());

    std::vector<std::u16string> targets = DistinctLineListItems(addresses);
    for (auto& item : LineListItems(extra))
        targets.push_back(std::move(item));
    AddressForms forms;
    forms.textEncodeType = plainEncodeType;
    forms.only = only;
    // Addresses in JSON data (JSON-LD) lose their plain "@" to the escape
    // that keeps their value; no reference reaches them there.
    forms.jsonStrings = true;
    forms.noScript = !xhtml;
    if (ocr)
        forms.lookAlike = [ocr](const std::u16string& text) {
            std::u16string alike = text;
            ocr->Execute_OCR_step(text, alike);
            return alike;
        };
    std::size_t done = 0;
    // The custom replacements leave what the address rewrite put in alone.
    PlacedRewrite::Passes passes;
    passes.limit = limit;
    std::u16string text = RewriteAddresses(
        page, targets, core, forms,
        [&](std::size_t) {
            if (progress)
                progress(++done, targets.size());
        },
        &passes);
    if (!batch.settingsFile.empty())
        text = RiskCheck::ApplyCustomReplacements(std::move(text), cIniControl(batch.settingsFile),
                                                  core, plainEncodeType, &passes, forms.noScript);
    if (progress && done < targets.size())
        progress(targets.size(), targets.size());
    return text;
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
bool RewriteFile(const std::u16string& source, const std::u16string& destination,
                 const BatchOptions& options, const ProgressCallback& progress,
                 const std::optional<std::u16string>& treeRoot, const EngineOptions* around) {
    const BatchFiles::Paths paths = BatchFiles::Resolve(source, destination);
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
    const std::size_t limit = BatchFiles::ResultLimit(page.size());
    std::u16string result = BatchFiles::WithinLimit(paths, [&] {
        std::u16string rewritten =
            RewrittenPage(page, addresses, extra, limit, options, ocr.get(), xhtml, progress);
        if (around)
            rewritten = ConvertedAround(rewritten, *around, xhtml);
        return rewritten;
    });
    ocr.reset();
    // Only the result is held while it is written.
    std::u16string().swap(page);
    const std::u16string written = HiddenDecoys::WithHidingRule(std::move(result), treeRoot);
    WriteTextFile(paths.Destination, written, &format, true);
    if (!treeRoot && HiddenDecoys::HoldsLinkData(written) && paths.Destination != u"-")
        BatchFiles::WriteIfChanged(ScriptFileBeside(paths.Destination), HiddenDecoys::ScriptText());
    return HiddenDecoys::Holds(written);
}

} // namespace

bool EncodeMailAddressesInFile(const std::u16string& source, const std::u16string& destination,
                               const BatchOptions& options, const ProgressCallback& progress,
                               const std::optional<std::u16string>& treeRoot) {
    return RewriteFile(source, destination, options, progress, treeRoot, nullptr);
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
        RewrittenPage(html, cSearchMA().SearchMailAddress(html), u"",
                      BatchFiles::ResultLimit(html.size()), options, ocr.get(), false, {});
    return HiddenDecoys::WithHidingRule(ConvertedAround(rewritten, around, false), std::nullopt);
}

std::u16string ScriptFileBeside(const std::u16string& page) {
    return mPath::FolderOf(page) + std::u16string(HiddenDecoys::ScriptName);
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
            page, addresses, u"", BatchFiles::ResultLimit(page.size()), options, nullptr, xhtml, {},
            [&starts](const PlacedRewrite::Spot& spot) { return starts.contains(spot.start); }),
        std::nullopt);
}
