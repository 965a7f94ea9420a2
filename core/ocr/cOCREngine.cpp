#include "core/ocr/cOCREngine.h"

#include "core/ocr/LineList.h"
#include "core/ocr/OcrDataFiles.h"
#include "core/ocr/ReferencesRead.h"
#include "core/ocr/cSearchMA.h"
#include "core/settings/Settings.h"
#include "core/text/Utf.h"
#include "engine/Random.h"

#include <vector>

namespace {

std::u16string Utf16Decimal(int n) {
    return Utf::FromUtf8(std::to_string(n));
}

// Out of range, below counts as addresses only and above as both.
int Clamped(long type) {
    return type < 0 ? 1 : type > 4 ? 3 : static_cast<int>(type);
}

// A look-alike as HTML text: the characters that could start or end markup,
// a reference or an attribute value, and every character outside ASCII (which
// a page in another encoding, or one that declares none, would show wrongly),
// as decimal references; a surrogate pair as one reference of its code point.
// The C1 controls stay raw: a browser reads their references as other
// characters.
std::u16string AsText(std::u16string_view lookAlike) {
    std::u16string text;
    for (std::size_t i = 0; i < lookAlike.size(); ++i) {
        char32_t c = lookAlike[i];
        const bool markup = c == u'<' || c == u'>' || c == u'&' || c == u'"' || c == u'\'';
        if (!markup && c <= 0x9F) {
            text += static_cast<char16_t>(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < lookAlike.size() && lookAlike[i + 1] >= 0xDC00 &&
            lookAlike[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (lookAlike[++i] - 0xDC00);
        text += u"&#" + Utf16Decimal(static_cast<int>(c)) + u";";
    }
    return text;
}

bool WorksOnAddresses(int type) {
    return type == 1 || type == 3;
}

} // namespace

cOCREngine::cOCREngine(const std::u16string& dictionaryFile,
                       const std::u16string& customStringsFile)
    : customStrFileName_(customStringsFile), dictionary_(dictionaryFile) {}

cOCREngine::cOCREngine()
    : cOCREngine(ConfiguredDataPath(Keys::CustomCharDicFileEngine),
                 ConfiguredDataPath(Keys::CustomStrDataFileEngine)) {}

int cOCREngine::ConvertDataType() const {
    return Clamped(ReadSettingNumber(Keys::OCRConvertDataType));
}

void cOCREngine::ConvertDataType(int value) {
    WriteSetting(Keys::OCRConvertDataType, Utf16Decimal(Clamped(value)));
}

void cOCREngine::SaveCustomStrFileName() {
    WriteSetting(Keys::CustomStrDataFileEngine, customStrFileName_);
}

int cOCREngine::Execute_OCR_step(const std::u16string& SourceStr, std::u16string& DestStr) {
    Random::SeedFromClock();
    const int type = ConvertDataType();
    std::u16string addresses;
    if (WorksOnAddresses(type))
        addresses = cSearchMA().SearchMailAddress(SourceStr);
    std::u16string customStrings;
    if (type > 1)
        customStrings = ReadCustomStrings();
    DestStr = SourceStr;
    if (addresses.empty() && customStrings.empty())
        return 1;
    const Dictionary dictionary = dictionary_.TakeSnapshot();
    const std::vector<std::u16string> entries = ListDictionaryEntries(dictionary);
    ReplacedText text(DestStr);
    ProtectEach(addresses, text, entries, dictionary);
    ProtectEach(customStrings, text, entries, dictionary);
    DestStr = text.Text();
    return 0;
}

void cOCREngine::ProtectEach(const std::u16string& list, ReplacedText& text,
                             const std::vector<std::u16string>& entries,
                             const Dictionary& dictionary) {
    for (const auto& item : LineListItems(list))
        // An item met again has nothing left to replace.
        if (!item.empty() && text.Contains(item))
            text.ReplaceAll(item, ApplyDictionary(item, entries, dictionary));
}

std::u16string cOCREngine::ApplyDictionary(const std::u16string& text,
                                           const std::vector<std::u16string>& entries,
                                           const Dictionary& dictionary) {
    ReplacedText result(text);
    for (const auto& entry : entries) {
        if (entry.empty() || !result.Contains(entry))
            continue;
        const std::u16string lookAlike = PickLookAlike(entry, dictionary);
        // A dictionary may hold a look-alike as the references a page would
        // carry; it goes in as the character a browser showed for them.
        if (!lookAlike.empty())
            result.ReplaceAll(entry, AsText(ReferencesRead(lookAlike)));
    }
    return result.Text();
}

std::vector<std::u16string> cOCREngine::ListDictionaryEntries(const Dictionary& dictionary) {
    std::vector<std::u16string> entries;
    for (int n = 1;; ++n) {
        std::u16string entry = dictionary.ReadINI(u"Strings", u"Data" + Utf16Decimal(n), u"");
        if (entry.empty())
            return entries;
        entries.push_back(std::move(entry));
    }
}

std::u16string cOCREngine::PickLookAlike(const std::u16string& entry,
                                         const Dictionary& dictionary) {
    std::vector<std::u16string> lookAlikes;
    for (int n = 1;; ++n) {
        std::u16string value = dictionary.ReadINI(entry, Utf16Decimal(n), u"");
        if (value.empty())
            break;
        lookAlikes.push_back(std::move(value));
    }
    if (lookAlikes.empty())
        return {};
    return lookAlikes[Random::Below(static_cast<int>(lookAlikes.size()))];
}

std::u16string cOCREngine::ReadCustomStrings() const {
    return ReadLineList(customStrFileName_);
}
