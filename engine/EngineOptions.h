#pragma once

// The options of a conversion, and the fixed sets of them the program uses.

#include <string_view>

// What a VentleCore makes of a text.
struct EngineOptions {
    // Output form: 0 numeric, 1 named else numeric, 2 mixed, 3 script with the
    // characters unchanged, 4 script and mixed, 5 script and named else numeric,
    // 6 references and hidden decoys, 7 the same with a script file. The
    // engine writes the mixed form's characters for 6 and 7: the decoys and
    // the script file's data go in where a page's rewrite knows the place.
    int encodeType = 0;
    // Numeric references: 0 decimal, 1 decimal with percent escapes inside link
    // targets, 2 hexadecimal, 3 one of those at random for each reference.
    short useHexCode = 0;
    // Only the quoted value after href= inside a tag is converted.
    bool onlyConvertHTMLTagElements = false;
    // Markup is copied as it stands.
    bool notConvertHTMLTag = false;
    // Characters of two bytes (from U+8000 on) are converted too; off, the
    // code page tells which characters take two bytes, and those are kept.
    bool convertTwoByte = true;
    // The quoted value after href= is converted even inside copied markup.
    bool convertINQuotes = false;
    // A line break of body text is marked with "<br />".
    bool insertBRTag = false;
    // The text stands in an XHTML page, which browsers parse as XML: the only
    // named references are XML's own, and the script forms, which cannot
    // write into an XML page, give their characters in place instead.
    bool xhtml = false;
    // The line break written for each of the text's CR LF: a page's own
    // (LF in most files), which its file then takes as it stands.
    std::u16string_view lineBreak = u"\r\n";

    bool operator==(const EngineOptions&) const = default;

    // The same options with another output form.
    constexpr EngineOptions InForm(int form) const {
        EngineOptions options = *this;
        options.encodeType = form;
        return options;
    }
};

// The forms that put hidden decoys inside an address.
inline constexpr int HiddenDecoysForm = 6;
inline constexpr int ScriptFileForm = 7;
constexpr bool HasHiddenDecoys(int encodeType) {
    return encodeType == HiddenDecoysForm || encodeType == ScriptFileForm;
}
// The form the engine's characters take for an output form.
constexpr int CharacterForm(int encodeType) {
    return HasHiddenDecoys(encodeType) ? 2 : encodeType;
}

// The option sets of the batch processors and the windows.
namespace EnginePresets {

// Whole-page encoding: the page in the mixed form with its markup kept and
// its link targets converted, percent escapes among them.
inline constexpr EngineOptions WholePage{
    .encodeType = 2, .useHexCode = 1, .notConvertHTMLTag = true, .convertINQuotes = true};

// Only the link targets inside tags are converted, everything else copied:
// the pass before the look-alike step.
constexpr EngineOptions LinkTargetsOnly(int encodeType, short useHexCode) {
    return {.encodeType = encodeType, .useHexCode = useHexCode, .onlyConvertHTMLTagElements = true};
}

// Mail addresses rewritten in a page (the address encoder and the risk
// repair): markup kept, link targets converted, line breaks of body text
// marked.
constexpr EngineOptions Address(int encodeType, short useHexCode) {
    return {.encodeType = encodeType,
            .useHexCode = useHexCode,
            .notConvertHTMLTag = true,
            .convertINQuotes = true,
            .insertBRTag = true};
}

// A copied text the clipboard agent converts: markup kept, link targets
// converted.
constexpr EngineOptions Clipboard(int encodeType, short useHexCode, bool convertTwoByte) {
    return {.encodeType = encodeType,
            .useHexCode = useHexCode,
            .notConvertHTMLTag = true,
            .convertTwoByte = convertTwoByte,
            .convertINQuotes = true};
}

// The mail link of the mail tag wizard, in the form chosen there.
constexpr EngineOptions MailLink(int encodeType) {
    return Address(encodeType, 0);
}

// The pass after LinkTargetsOnly and the look-alike step: the markup is kept
// with the link targets already converted in it.
constexpr EngineOptions AroundLinks(EngineOptions options) {
    options.onlyConvertHTMLTagElements = false;
    options.notConvertHTMLTag = true;
    options.convertINQuotes = false;
    return options;
}

// The same options for a text without markup: every character of it counts.
constexpr EngineOptions AsText(EngineOptions options) {
    options.notConvertHTMLTag = false;
    return options;
}

} // namespace EnginePresets
