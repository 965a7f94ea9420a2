#pragma once

// The look-alike page encoding ("/OFE") done the way it was before the page
// was read in windows: the page read whole, its link targets encoded in
// pieces, the look-alike step on the whole page, the rest encoded in pieces
// onto the file. For the same seed it writes what EncodeLookAlikePage
// writes, or fails with the same error.

#include "core/batch/AddressRewrite.h"
#include "core/batch/BatchFiles.h"
#include "core/batch/PagePieces.h"
#include "core/ocr/LineList.h"
#include "core/ocr/cOCREngine.h"
#include "core/ocr/cSearchMA.h"
#include "core/text/CodePage.h"
#include "core/text/TextFile.h"
#include "core/text/Utf.h"
#include "engine/VentleCore.h"

#include <functional>
#include <string>
#include <string_view>

namespace pagetest {

// Each piece of text in turn, as the encoder cut the whole page.
inline void InPieces(const std::u16string& text,
                     const std::function<void(std::u16string_view)>& convert) {
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.size();
        for (std::size_t at = text.find(u"\r\n", start + PagePieces::Step); at != text.npos;
             at = text.find(u"\r\n", at + 2))
            if (PagePieces::IsPieceStart(std::u16string_view(text), at + 2)) {
                end = at + 2;
                break;
            }
        convert(std::u16string_view(text).substr(start, end - start));
        start = end;
    }
}

inline void EncodeLookAlikesWhole(const BatchFiles::Paths& paths, const BatchOptions& options) {
    TextFileReader reader(paths.Source, BatchFiles::ReadingOfPage(paths.Source));
    std::u16string text;
    while (reader.AppendNext(text)) {
    }
    if (text.empty()) {
        BatchFiles::CopyOver(paths);
        return;
    }
    const BatchFiles::RepeatableDraws draws(text, "/OFE", options.seed);
    EngineOptions wholePage = EnginePresets::WholePage;
    wholePage.xhtml = BatchFiles::IsXhtmlPage(paths.Source, text);
    VentleCore core(wholePage, CodePage::ProgramTwoByteRule());
    const std::unique_ptr<cOCREngine> ocr = BatchFiles::OcrEngine(options);
    std::u16string list = cSearchMA().SearchMailAddress(text);
    if (!options.customStringsFile.empty())
        list += BatchFiles::ReadLineList(options.customStringsFile);
    if (!list.empty()) {
        core.SetOptions(EnginePresets::LinkTargetsOnly(0, 1));
        std::u16string converted;
        InPieces(text, [&](std::u16string_view piece) {
            core.ConvertStrings(piece, u"",
                                [&converted](std::u16string_view part) { converted += part; });
        });
        PlacedRewrite::Passes passes;
        passes.limit = BatchFiles::ResultLimit(text.size());
        text = BatchFiles::WithinLimit(paths, [&] {
            return PlaceLookAlikes(
                converted, DistinctLineListItems(list),
                [&](const std::u16string& item) {
                    std::u16string alike;
                    ocr->Execute_OCR_step(item, alike);
                    return alike;
                },
                &passes);
        });
        core.InitializeProperty();
        core.SetOptions(EnginePresets::AroundLinks(wholePage));
    }
    TextFileWriter output(paths.Destination, &reader.Format(), true);
    const bool utf8 = reader.ReadsUtf8() && output.WritesUtf8() && core.ConvertsUtf8();
    InPieces(text, [&](std::u16string_view piece) {
        std::string bytes;
        if (utf8 && Utf::AppendUtf8(piece, bytes) == std::string::npos)
            core.ConvertUtf8({reinterpret_cast<const char8_t*>(bytes.data()), bytes.size()},
                             PagePieces::Utf8Writer(output));
        else
            core.ConvertStrings(piece, u"",
                                [&output](std::u16string_view part) { output.Write(part); });
    });
    output.Commit();
}

} // namespace pagetest
