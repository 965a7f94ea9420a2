#include "core/batch/MailAddressFile.h"

#include "core/batch/BatchFiles.h"
#include "core/batch/BatchReplacer.h"
#include "core/settings/Settings.h"
#include "core/text/CodePage.h"
#include "core/text/TextFile.h"
#include "core/text/Utf.h"
#include "core/text/mPath.h"
#include "engine/VentleCore.h"
#include "ocr/cReplaceText.h"
#include "ocr/cSearchMA.h"

#include <algorithm>
#include <memory>

namespace {

std::size_t CountItems(const std::u16string& list) {
    std::size_t count = 0;
    for (std::size_t at = list.find(u"\r\n"); at != list.npos; at = list.find(u"\r\n", at + 2))
        ++count;
    return count;
}

// One address rewritten where it stands: as a mailto link target and as a
// whole attribute value in the mixed form, then every plain occurrence in the
// configured form E, after the look-alike step when there is one.
void RewriteAddress(const std::u16string& address, VentleCore& core, int plainEncodeType,
                    cOCREngine* ocr, BatchReplacer& page) {
    core.EncodeType(2);
    const std::u16string link = core.ConvertStrings(u"<a href=\"mailto:" + address + u"\">", u"");
    // Keep href= and the quoted target: drop "<a " and the closing ">".
    page.ReplaceAll(u"href=\"mailto:" + address + u"\"", link.substr(3, link.size() - 4));
    page.ReplaceAll(u"=\"" + address + u"\"", u"=\"" + core.ConvertStrings(address, u"") + u"\"");

    std::u16string plain = address;
    // An address met again after its first turn has nothing left to replace.
    if (ocr && page.MayContain(address))
        ocr->Execute_OCR_step(address, plain);
    core.EncodeType(plainEncodeType);
    page.ReplaceAll(address, core.ConvertStrings(plain, u""));
}

// The replacements of a custom replacement store that are checked, in order.
std::u16string ApplyCustomReplacements(std::u16string text, const cIniControl& store,
                                       VentleCore& core) {
    cReplaceText replacer;
    for (int n = 1;; ++n) {
        const std::u16string target =
            store.ReadINI(u"CustomConvertTexts", Utf::FromUtf8(std::to_string(n)), u"");
        if (target.empty())
            return text;
        if (!store.ReadBool(target, u"Selected", false))
            continue;
        std::u16string replacement = store.ReadINI(target, u"ConvertStr", u"");
        if (store.ReadNumber(target, u"ConvertMode", 0) != 0)
            replacement = core.ConvertStrings(replacement, u"");
        text = replacer.ReplaceText(text, target, replacement);
    }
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
    std::u16string addresses = cSearchMA().SearchMailAddress(page);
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

    VentleCore core(CodePage::ProgramTwoByteRule());
    core.NotConvertHTMLTag(true);
    core.ConvertINQuotes(true);
    core.ConvertTwoByte(true);
    core.InsertBRTag(true);
    core.UseHexCode(static_cast<short>(ReadSettingNumber(Keys::UseHexCodeMainWindow)));
    const int plainEncodeType = static_cast<int>(ReadSettingNumber(Keys::EncodeTypeMainWindow));

    BatchReplacer text(std::move(page), addresses);
    const std::size_t total = std::max<std::size_t>(CountItems(addresses), 1) + CountItems(extra);
    std::size_t done = 0;
    // The first turn is taken even with no address, for the extra strings' sake.
    do {
        RewriteAddress(mPath::SplitFirstLine(addresses, addresses), core, plainEncodeType,
                       ocr.get(), text);
        if (progress)
            progress(++done, total);
        if (addresses.empty())
            std::swap(addresses, extra);
    } while (!addresses.empty());

    std::u16string result = text.Text();
    if (!settingsFile.empty())
        result = ApplyCustomReplacements(std::move(result), cIniControl(settingsFile), core);
    ocr.reset();
    WriteTextFile(paths.Destination, result, &format, true);
}
