#pragma once

#include <string>

// What the main window's check boxes and lists ask of a conversion.
struct MainOptions {
    bool notConvertHTMLTag = false; // Check(0)
    bool convertINQuotes = false;   // Check(1)
    bool insertBRTag = false;       // Check(2)
    bool convertTwoByte = true;     // Check(3)
    bool ocrDefense = false;        // Check(5)
    int encodeType = 2;             // Combo position
    short useHexCode = 0;           // CboCode position
};

namespace MainConversion {

// The conversion of the Convert button. With the OCR defence it runs in three
// steps: the tag elements alone are encoded, look-alikes replace characters,
// then the text outside the tags is encoded.
std::u16string Convert(const std::u16string& text, const MainOptions& options,
                       const std::u16string& noScriptText);

// The conversion while typing: never the OCR defence, never a no-script text.
std::u16string ConvertRealTime(const std::u16string& text, const MainOptions& options);

// The preview page around a converted text, its lines joined with CR LF and
// without the break after "</html>" that writing the file adds.
std::u16string PreviewPage(const std::u16string& converted);

} // namespace MainConversion
