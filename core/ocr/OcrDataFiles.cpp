#include "core/ocr/OcrDataFiles.h"

#include "core/settings/IniEntryCheck.h"
#include "core/text/CodePage.h"
#include "core/text/TextFile.h"
#include "core/text/mPath.h"

#include <algorithm>
#include <unistd.h>

namespace {

constexpr char16_t IndexSection[] = u"Strings";

std::u16string Number(std::size_t n) {
    std::u16string digits;
    do {
        digits.insert(digits.begin(), char16_t(u'0' + n % 10));
        n /= 10;
    } while (n > 0);
    return digits;
}

std::u16string DataKey(std::size_t n) {
    return u"Data" + Number(n);
}

bool Exists(const std::u16string& path) {
    return ::access(mPath::ToNative(path).c_str(), F_OK) == 0;
}

// "C:\dic.dat", "\\server\share\dic.dat": no folder here is meant.
bool HasWindowsRoot(const std::u16string& path) {
    return (path.size() > 1 && path[1] == u':') || path.starts_with(u"\\\\");
}

} // namespace

OcrDictionaryCopy::OcrDictionaryCopy() : document_("", CodePage::Name()) {}

OcrDictionaryCopy OcrDictionaryCopy::Load(const std::u16string& path) {
    if (!Exists(path))
        return {};
    return OcrDictionaryCopy(IniDocument(ReadFileBytes(path), CodePage::Name()));
}

std::vector<std::u16string> OcrDictionaryCopy::Entries() const {
    std::vector<std::u16string> entries;
    for (std::size_t n = 1;; ++n) {
        const std::u16string entry = document_.Find(IndexSection, DataKey(n)).value_or(u"");
        if (entry.empty())
            return entries;
        entries.push_back(entry);
    }
}

std::vector<std::u16string> OcrDictionaryCopy::LookAlikes(const std::u16string& entry) const {
    std::vector<std::u16string> lines;
    for (std::size_t n = 1;; ++n) {
        const std::u16string line = document_.Find(entry, Number(n)).value_or(u"");
        if (line.empty())
            return lines;
        lines.push_back(line);
    }
}

void OcrDictionaryCopy::StoreLookAlikes(const std::u16string& entry,
                                        const std::vector<std::u16string>& lines) {
    document_.RemoveSection(entry);
    std::size_t n = 0;
    for (const std::u16string& line : lines)
        if (!line.empty())
            document_.Set(entry, Number(++n), IniQuoted(line));
}

void OcrDictionaryCopy::AddEntry(const std::u16string& entry) {
    document_.Set(IndexSection, DataKey(Entries().size() + 1), entry);
}

void OcrDictionaryCopy::DeleteEntry(const std::u16string& entry) {
    std::vector<std::u16string> entries = Entries();
    document_.RemoveSection(entry);
    const auto place = std::find(entries.begin(), entries.end(), entry);
    if (place == entries.end())
        return;
    entries.erase(place);
    for (std::size_t i = 0; i < entries.size(); ++i)
        document_.Set(IndexSection, DataKey(i + 1), entries[i]);
    document_.RemoveKey(IndexSection, DataKey(entries.size() + 1));
}

std::u16string CustomStringLines(const std::u16string& text) {
    std::u16string lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string::npos)
            end = text.size();
        if (end > start)
            lines += text.substr(start, end - start) + u"\r\n";
        start = end + 1;
    }
    return lines;
}

std::u16string EditableDataPath(const std::u16string& path, const std::u16string& programFolder,
                                bool programFolderWritable, const std::u16string& userFolder) {
    if (programFolderWritable || mPath::FolderOf(path) != programFolder)
        return path;
    return mPath::WithTrailingBackslash(userFolder) + path.substr(programFolder.size());
}

std::u16string StoredDataPath(const std::u16string& path, const std::u16string& programFolder) {
    if (path.starts_with(programFolder))
        return path.substr(programFolder.size());
    return path;
}

std::u16string ReadStoredDataPath(const std::u16string& stored,
                                  const std::u16string& programFolder) {
    std::u16string asItStands = mPath::ResolvePath(stored, programFolder);
    if (stored.find(u'\\') == std::u16string::npos || Exists(asItStands))
        return asItStands;
    if (HasWindowsRoot(stored))
        return stored;
    std::u16string path = stored;
    std::replace(path.begin(), path.end(), u'\\', u'/');
    return mPath::ResolvePath(path, programFolder);
}

std::u16string ConfiguredDataPath(const SettingKey& key, const cIniControl& settings) {
    return ReadStoredDataPath(ReadSetting(key, settings), mPath::AppFolder());
}

bool ConfiguredDataFileMissing(const SettingKey& key, const cIniControl& settings) {
    // The files the program ships are the installation's, not the user's.
    constexpr char16_t unset[] = u"\x01";
    if (settings.ReadINI(key.section, key.key, unset) == unset)
        return false;
    return !Exists(ConfiguredDataPath(key, settings));
}
