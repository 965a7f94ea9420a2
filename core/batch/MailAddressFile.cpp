#include "core/batch/MailAddressFile.h"

#include "core/batch/BatchFiles.h"
#include "core/batch/BatchReplacer.h"
#include "core/settings/Settings.h"
#include "core/text/CodePage.h"
#include "core/text/TextFile.h"
#include "core/text/Utf.h"
#include "engine/VentleCore.h"
#include "ocr/LineList.h"
#include "ocr/cSearchMA.h"

#include <memory>
#include <vector>

namespace {

// One address rewritten where it stands: as a mailto link target and as a
// whole attribute value in the mixed form, then every plain occurrence in the
// configured form E, after the look-alike step when there is one.
void RewriteAddress(const std::u16string& address, VentleCore& core, int plainEncodeType,
                    cOCREngine* ocr, BatchReplacer& page) {
    core.SetOptions(core.Options().InForm(2));
    const std::u16string link = core.ConvertStrings(u"<a href=\"mailto:" + address + u"\">", u"");
    // Keep href= and the quoted target: drop "<a " and the closing ">".
    page.ReplaceAll(u"href=\"mailto:" + address + u"\"", link.substr(3, link.size() - 4));
    page.ReplaceAll(u"=\"" + address + u"\"", u"=\"" + core.ConvertStrings(address, u"") + u"\"");

    std::u16string plain = address;
    // An address met again after its first turn has nothing left to replace.
    if (ocr && page.MayContain(address))
        ocr->Execute_OCR_step(address, plain);
    core.SetOptions(core.Options().InForm(plainEncodeType));
    page.ReplaceAll(address, core.ConvertStrings(plain, u""));
}

// The replacements of a custom replacement store that are checked, in order,
// on the page as the address turns left it.
void ApplyCustomReplacements(BatchReplacer& text, const cIniControl& store, VentleCore& core) {
    for (int n = 1;; ++n) {
        const std::u16string target =
            store.ReadINI(u"CustomConvertTexts", Utf::FromUtf8(std::to_string(n)), u"");
        if (target.empty())
            return;
        if (!store.ReadBool(target, u"Selected", false))
            continue;
        std::u16string replacement = store.ReadINI(target, u"ConvertStr", u"");
        if (store.ReadNumber(target, u"ConvertMode", 0) != 0)
            replacement = core.ConvertStrings(replacement, u"");
        text.ReplaceAll(target, replacement);
    }
}

// The address turns, then the custom replacements; the page as they leave it.
std::u16string RewrittenPage(std::u16string page, const std::u16string& addresses,
                             const std::u16string& extra, std::size_t limit,
                             const std::u16string& settingsFile, cOCREngine* ocr,
                             const ProgressCallback& progress) {
    const int plainEncodeType = static_cast<int>(ReadSettingNumber(Keys::EncodeTypeMainWindow));
    VentleCore core(EnginePresets::Address(plainEncodeType, static_cast<short>(ReadSettingNumber(
                                                                Keys::UseHexCodeMainWindow))),
                    CodePage::ProgramTwoByteRule());

    BatchReplacer text(std::move(page), addresses, limit);
    std::vector<std::u16string> turns = LineListItems(addresses);
    // The first turn is taken even with no address, for the extra strings' sake.
    if (turns.empty())
        turns.emplace_back();
    for (auto& item : LineListItems(extra))
        turns.push_back(std::move(item));
    for (std::size_t done = 0; done < turns.size(); ++done) {
        RewriteAddress(turns[done], core, plainEncodeType, ocr, text);
        if (progress)
            progress(done + 1, turns.size());
    }
    if (!settingsFile.empty())
        ApplyCustomReplacements(text, cIniControl(settingsFile), core);
    return text.Text();
}

} // namespace

void EncodeMailAddressesInFile(const std::u16string& source, const std::u16string& destination,
                               const std::u16string& settingsFile, bool ocrDefence,
                               const std::u16string& dictionaryFile,
                               const std::u16string& customStringsFile,
                               const ProgressCallback& progress) {
    const BatchFiles::Paths paths = BatchFiles::Resolve(source, destination);
    TextFormat format;
    std::u16string page = ReadTextFile(paths.Source, &format);
    const std::u16string addresses = cSearchMA().SearchMailAddress(page);
    if (!settingsFile.empty())
        BatchFiles::RequireReadable(settingsFile);
    std::unique_ptr<cOCREngine> ocr;
    if (ocrDefence)
        ocr = BatchFiles::OcrEngine(dictionaryFile, customStringsFile);
    std::u16string extra;
    if (!customStringsFile.empty())
        extra = BatchFiles::ReadLineList(customStringsFile);
    if ((addresses.empty() && extra.empty()) || page.empty()) {
        BatchFiles::CopyOver(paths);
        return;
    }
    const std::size_t limit = BatchFiles::ResultLimit(page.size());
    const std::u16string result = BatchFiles::WithinLimit(paths, [&] {
        return RewrittenPage(std::move(page), addresses, extra, limit, settingsFile, ocr.get(),
                             progress);
    });
    ocr.reset();
    WriteTextFile(paths.Destination, result, &format, true);
}
