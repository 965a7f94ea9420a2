#include "ui/main/MainConversion.h"

#include "core/text/CodePage.h"
#include "engine/VentleCore.h"
#include "ocr/cOCREngine.h"

namespace MainConversion {

namespace {

void SetPlainOptions(VentleCore& core, const MainOptions& options) {
    core.NotConvertHTMLTag(options.notConvertHTMLTag);
    core.ConvertINQuotes(options.convertINQuotes);
    core.InsertBRTag(options.insertBRTag);
    core.ConvertTwoByte(options.convertTwoByte);
    core.EncodeType(options.encodeType);
    core.UseHexCode(options.useHexCode);
}

std::u16string ConvertWithOCRDefense(std::u16string text, const MainOptions& options,
                                     const std::u16string& noScriptText) {
    VentleCore core(CodePage::ProgramTwoByteRule());
    if (options.notConvertHTMLTag && options.convertINQuotes) {
        core.OnlyConvertHTMLTagElements(true);
        core.UseHexCode(options.useHexCode);
        core.EncodeType(2);
        text = core.ConvertStrings(text, u"");
    }
    cOCREngine().Execute_OCR_step(text, text);
    // The tags are done: the last pass leaves them and their quoted values alone.
    core.InitializeProperty();
    MainOptions outside = options;
    outside.notConvertHTMLTag = true;
    outside.convertINQuotes = false;
    SetPlainOptions(core, outside);
    return core.ConvertStrings(text, noScriptText);
}

} // namespace

std::u16string Convert(const std::u16string& text, const MainOptions& options,
                       const std::u16string& noScriptText) {
    if (options.ocrDefense)
        return ConvertWithOCRDefense(text, options, noScriptText);
    VentleCore core(CodePage::ProgramTwoByteRule());
    SetPlainOptions(core, options);
    return core.ConvertStrings(text, noScriptText);
}

std::u16string ConvertRealTime(const std::u16string& text, const MainOptions& options) {
    VentleCore core(CodePage::ProgramTwoByteRule());
    SetPlainOptions(core, options);
    return core.ConvertStrings(text, u"");
}

std::u16string PreviewPage(const std::u16string& converted) {
    return u"<html>\r\n<head>\r\n<title>Ventlecraft Preview Page</title>\r\n</head>\r\n"
           u"<body>\r\n\r\n" +
           converted + u"\r\n\r\n</body>\r\n</html>";
}

} // namespace MainConversion
