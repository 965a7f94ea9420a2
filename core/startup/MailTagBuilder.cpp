#include "core/startup/MailTagBuilder.h"

#include "core/batch/BatchOptions.h"
#include "core/batch/MailAddressFile.h"
#include "core/ocr/cOCREngine.h"
#include "core/settings/Settings.h"
#include "core/text/CodePage.h"
#include "core/text/Utf.h"
#include "engine/VentleCore.h"

namespace MailTagBuilder {

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

std::u16string OpeningTag(const Request& request) {
    return u"<a href=\"mailto:" + Target(request) + u"\">";
}

// A plain text as HTML text that shows it as typed: the characters that
// could start markup or a reference as references.
std::u16string AsHtmlText(const std::u16string& text) {
    std::u16string html;
    for (const char16_t c : text) {
        switch (c) {
        case u'&':
            html += u"&amp;";
            break;
        case u'<':
            html += u"&lt;";
            break;
        case u'>':
            html += u"&gt;";
            break;
        default:
            html += c;
        }
    }
    return html;
}

std::u16string WithLookAlikes(const std::u16string& text) {
    std::u16string result;
    cOCREngine().Execute_OCR_step(text, result);
    return result;
}

// The main engine of a build: tags stay tags, their quoted values are
// converted, line breaks get break tags.
VentleCore MainEngine(int format) {
    return VentleCore(EnginePresets::MailLink(format), CodePage::ProgramTwoByteRule());
}

std::u16string BuildAddressLink(const Request& request) {
    VentleCore engine = MainEngine(request.format);
    const std::u16string link = OpeningTag(request) + request.address + u"</a>";
    if (!request.ocr)
        return engine.ConvertStrings(link, u"");
    // The target is encoded first, so the look-alikes only reach the shown
    // address; the last pass leaves the encoded target alone.
    VentleCore targetEngine(EnginePresets::LinkTargetsOnly(2, 1), CodePage::ProgramTwoByteRule());
    const std::u16string protectedLink = WithLookAlikes(targetEngine.ConvertStrings(link, u""));
    engine.SetOptions(EnginePresets::AroundLinks(engine.Options()));
    return engine.ConvertStrings(protectedLink, u"");
}

// A text without markup in a page form: every character of the text is
// converted, so a "<" shows as "<"; only the closing tag is added as it is.
std::u16string BuildPlainTextLink(const Request& request) {
    VentleCore engine = MainEngine(request.format);
    const std::u16string opening = engine.ConvertStrings(OpeningTag(request), u"");
    if (!request.ocr) {
        engine.SetOptions(EnginePresets::AsText(engine.Options()));
        return opening + engine.ConvertStrings(request.text, u"") + u"</a>";
    }
    // The look-alikes go in as HTML text, with references: the text is made
    // HTML text before, so that each character is encoded once, and the
    // pass keeps what is markup.
    return opening + engine.ConvertStrings(WithLookAlikes(AsHtmlText(request.text)), u"") + u"</a>";
}

// The script forms and texts with markup: the whole link in one pass, so the
// tags of the text stay tags.
std::u16string BuildWholeLink(const Request& request) {
    VentleCore engine = MainEngine(request.format);
    const std::u16string text = request.ocr ? WithLookAlikes(request.text) : request.text;
    return engine.ConvertStrings(OpeningTag(request) + text + u"</a>", u"");
}

// The forms with hidden decoys: the plain link's addresses get their decoys
// (the shown address its look-alikes first, with the step), then every other
// character is converted as the mixed form converts the link; the rule that
// hides the decoys comes in front of the link.
std::u16string BuildDecoyLink(const Request& request) {
    std::u16string shown = request.address;
    if (request.style != Style::Address) {
        shown = request.style == Style::PlainText ? AsHtmlText(request.text) : request.text;
        if (request.ocr)
            shown = WithLookAlikes(shown);
    }
    const BatchOptions options = BatchOptionsOf(
        AppSettings(), request.ocr && request.style == Style::Address, request.format, 0);
    return WithDecoysAround(OpeningTag(request) + shown + u"</a>", options,
                            EnginePresets::MailLink(CharacterForm(request.format)));
}

} // namespace

std::u16string EncodeFieldValue(const std::u16string& value) {
    static constexpr char16_t hex[] = u"0123456789ABCDEF";
    std::u16string encoded;
    for (unsigned char c : Utf::ToUtf8(Utf::WithLineBreaks(value, u"\r\n"))) {
        if (IsUnreserved(c)) {
            encoded += char16_t(c);
            continue;
        }
        encoded += u'%';
        encoded += hex[c >> 4];
        encoded += hex[c & 15];
    }
    return encoded;
}

std::u16string Target(const Request& request) {
    std::u16string target = request.address;
    char16_t separator = u'?';
    auto add = [&](const char16_t* name, const std::u16string& value) {
        if (value.empty())
            return;
        target += separator;
        target += name;
        target += u'=';
        target += EncodeFieldValue(value);
        separator = u'&';
    };
    add(u"subject", request.subject);
    add(u"cc", request.cc);
    add(u"body", request.body);
    return target;
}

std::u16string Build(const Request& request) {
    if (HasHiddenDecoys(request.format))
        return BuildDecoyLink(request);
    switch (request.style) {
    case Style::Address:
        return BuildAddressLink(request);
    case Style::PlainText:
        if (request.format <= 2)
            return BuildPlainTextLink(request);
        break;
    case Style::HtmlText:
        break;
    }
    return BuildWholeLink(request);
}

} // namespace MailTagBuilder
