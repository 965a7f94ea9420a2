#include "ui/main/MainConversion.h"

#include "core/batch/BatchOptions.h"
#include "core/batch/HiddenDecoys.h"
#include "core/batch/MailAddressFile.h"
#include "core/ocr/cOCREngine.h"
#include "core/ocr/cSearchMA.h"
#include "core/settings/Settings.h"
#include "core/text/CodePage.h"
#include "engine/VentleCore.h"

namespace MainConversion {

namespace {

// The engine options of the window's check boxes and lists.
EngineOptions EngineOptionsOf(const MainOptions& options) {
    return {.encodeType = options.encodeType,
            .useHexCode = options.useHexCode,
            .notConvertHTMLTag = options.notConvertHTMLTag,
            .convertTwoByte = options.convertTwoByte,
            .convertINQuotes = options.convertINQuotes,
            .insertBRTag = options.insertBRTag};
}

std::u16string ConvertWithOCRDefense(std::u16string text, const MainOptions& options,
                                     const std::u16string& noScriptText) {
    VentleCore core(EnginePresets::LinkTargetsOnly(2, options.useHexCode),
                    CodePage::ProgramTwoByteRule());
    if (options.notConvertHTMLTag && options.convertINQuotes)
        text = core.ConvertStrings(text, u"");
    cOCREngine().Execute_OCR_step(text, text);
    // The tags are done: the last pass leaves them and their quoted values alone.
    core.InitializeProperty();
    core.SetOptions(EnginePresets::AroundLinks(EngineOptionsOf(options)));
    return core.ConvertStrings(text, noScriptText);
}

// A text without markup in a form with hidden decoys: each address takes its
// decoys, the rest the mixed form, and the style block that hides them goes
// first, so that the converted text works where it is pasted.
std::u16string ConvertWithDecoys(const std::u16string& text, const MainOptions& options) {
    VentleCore core(EngineOptionsOf(options), CodePage::ProgramTwoByteRule());
    std::u16string out;
    std::size_t from = 0;
    for (const auto& place : cSearchMA::AddressPlaces(text)) {
        out += core.ConvertStrings(text.substr(from, place.start - from), u"");
        std::u16string address = text.substr(place.start, place.end - place.start);
        if (options.ocrDefense)
            cOCREngine().Execute_OCR_step(address, address);
        out += HiddenDecoys::InText(address, core);
        from = place.end;
    }
    out += core.ConvertStrings(text.substr(from), u"");
    return HiddenDecoys::Holds(out) ? HiddenDecoys::StyleBlock() + out : out;
}

// A text whose markup is kept (a mail tag of the mail tag dialog), in a
// form with hidden decoys: its addresses as the address encoder writes them
// (decoys in text, the link target's form in mailto targets), the rest
// converted with the window's options in the mixed form, the rule that hides
// the decoys (and the script element) in front.
std::u16string ConvertMarkupWithDecoys(const std::u16string& text, const MainOptions& options) {
    const BatchOptions batch =
        BatchOptionsOf(AppSettings(), options.ocrDefense, options.encodeType, options.useHexCode);
    EngineOptions around = EngineOptionsOf(options);
    around.encodeType = CharacterForm(options.encodeType);
    return WithDecoysAround(text, batch, around);
}

std::u16string ConvertInDecoyForm(const std::u16string& text, const MainOptions& options) {
    return options.notConvertHTMLTag ? ConvertMarkupWithDecoys(text, options)
                                     : ConvertWithDecoys(text, options);
}

} // namespace

std::u16string Convert(const std::u16string& text, const MainOptions& options,
                       const std::u16string& noScriptText) {
    // The decoy forms take the look-alike step themselves: the engine's own
    // would write them in a script form.
    if (HasHiddenDecoys(options.encodeType))
        return ConvertInDecoyForm(text, options);
    if (options.ocrDefense)
        return ConvertWithOCRDefense(text, options, noScriptText);
    VentleCore core(EngineOptionsOf(options), CodePage::ProgramTwoByteRule());
    return core.ConvertStrings(text, noScriptText);
}

std::u16string ConvertRealTime(const std::u16string& text, const MainOptions& options) {
    if (HasHiddenDecoys(options.encodeType)) {
        MainOptions withoutLookAlikes = options;
        withoutLookAlikes.ocrDefense = false;
        return ConvertInDecoyForm(text, withoutLookAlikes);
    }
    VentleCore core(EngineOptionsOf(options), CodePage::ProgramTwoByteRule());
    return core.ConvertStrings(text, u"");
}

std::u16string PreviewPage(const std::u16string& converted) {
    return u"<html>\r\n<head>\r\n<title>Ventlecraft Preview Page</title>\r\n</head>\r\n"
           u"<body>\r\n\r\n" +
           converted + u"\r\n\r\n</body>\r\n</html>";
}

} // namespace MainConversion
