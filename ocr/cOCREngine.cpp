#include "ocr/cOCREngine.h"

#include "core/settings/Settings.h"
#include "core/text/FileError.h"
#include "core/text/TextFile.h"
#include "core/text/Utf.h"
#include "core/text/mPath.h"
#include "engine/Random.h"
#include "ocr/cReplaceText.h"
#include "ocr/cSearchMA.h"

#include <vector>

namespace {

std::u16string Utf16Decimal(int n) {
    return Utf::FromUtf8(std::to_string(n));
}

// Out of range, below counts as addresses only and above as both.
int Clamped(long type) {
    return type < 0 ? 1 : type > 4 ? 3 : static_cast<int>(type);
}

bool WorksOnAddresses(int type) {
    return type == 1 || type == 3;
}

std::u16string ConfiguredPath(const SettingKey& key) {
    return mPath::ResolvePath(ReadSetting(key), mPath::AppFolder());
}

} // namespace

cOCREngine::cOCREngine()
    : customStrFileName_(ConfiguredPath(Keys::CustomStrDataFileEngine)),
      dictionary_(ConfiguredPath(Keys::CustomCharDicFileEngine)) {}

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
    std::u16string addresses;
    if (WorksOnAddresses(ConvertDataType()))
        addresses = cSearchMA().SearchMailAddress(SourceStr);
    DestStr = SourceStr;
    std::u16string customStrings;
    if (ConvertDataType() > 1)
        customStrings = ReadCustomStrings();
    if (addresses.empty() && customStrings.empty())
        return 1;
    const Dictionary dictionary = dictionary_.TakeSnapshot();
    ProtectEach(addresses, DestStr, dictionary);
    if (ConvertDataType() <= 1 || customStrings.empty())
        return 0;
    ProtectEach(customStrings, DestStr, dictionary);
    return 0;
}

void cOCREngine::ProtectEach(std::u16string list, std::u16string& text,
                             const Dictionary& dictionary) {
    cReplaceText replacer;
    while (!list.empty()) {
        const std::u16string item = mPath::SplitFirstLine(list, list);
        text = replacer.ReplaceText(text, item, ApplyDictionary(item, dictionary));
    }
}

std::u16string cOCREngine::ApplyDictionary(const std::u16string& text,
                                           const Dictionary& dictionary) {
    cReplaceText replacer;
    std::u16string result = text;
    std::u16string entries = ListDictionaryEntries(dictionary);
    while (!entries.empty()) {
        const std::u16string entry = mPath::SplitFirstLine(entries, entries);
        if (!entry.empty() && result.find(entry) != std::u16string::npos)
            result = replacer.ReplaceText(result, entry, PickLookAlike(entry, dictionary));
    }
    return result;
}

std::u16string cOCREngine::ListDictionaryEntries(const Dictionary& dictionary) {
    std::u16string entries;
    for (int n = 1;; ++n) {
        const std::u16string entry = dictionary.ReadINI(u"Strings", u"Data" + Utf16Decimal(n), u"");
        if (entry.empty())
            return entries;
        entries += entry + u"\r\n";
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
        return entry;
    return lookAlikes[Random::Below(static_cast<int>(lookAlikes.size()))];
}

std::u16string cOCREngine::ReadCustomStrings() const {
    try {
        const std::u16string text = ReadTextFile(customStrFileName_);
        return text.empty() ? text : text + u"\r\n";
    } catch (const FileError&) {
        return {}; // a missing custom strings file is an empty one
    }
}
