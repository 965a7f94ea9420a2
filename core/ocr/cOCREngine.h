#pragma once

#include "core/ocr/ReplacedText.h"
#include "core/settings/Settings.h"
#include "core/settings/cIniControl.h"

#include <string>
#include <vector>

// The look-alike defence against text recognisers: replaces characters of the
// mail addresses of a text, or of the strings of the custom strings file, by
// look-alike strings drawn at random from a dictionary file. What it works on
// ("Setting.OCR"/"ConvertDataType"), the dictionary and the custom strings are
// read afresh on every run; only the two paths are kept.
class cOCREngine {
public:
    // On the dictionary and the custom strings file given.
    cOCREngine(const std::u16string& dictionaryFile, const std::u16string& customStringsFile);
    // On the two files the settings name.
    cOCREngine();

    // The custom strings file, used as set.
    const std::u16string& CustomStrFileName() const { return customStrFileName_; }
    void CustomStrFileName(const std::u16string& path) { customStrFileName_ = path; }
    // The dictionary file, used as set.
    const std::u16string& CustomCharDic() const { return dictionary_.INIFilename(); }
    void CustomCharDic(const std::u16string& path) { dictionary_.INIFilename(path); }

    // 0 nothing, 1 addresses, 2 custom strings, 3 both, 4 as 2. Read from and
    // written to the settings at once; below 0 counts as 1, above 4 as 3.
    int ConvertDataType() const;
    void ConvertDataType(int value);

    // Stores CustomStrFileName as the configured custom strings file.
    void SaveCustomStrFileName();

    // DestStr becomes SourceStr with look-alikes for its addresses, then for the
    // custom strings; the two may be the same string. 1 when there was nothing
    // to work on, else 0. What one replacement put in is never searched by a
    // later one, and a look-alike goes in as text, its references read as the
    // characters they name: its markup characters, and every character
    // outside ASCII, as numeric character references. Throws
    // FileError when the custom strings file exists but cannot be read.
    int Execute_OCR_step(const std::u16string& SourceStr, std::u16string& DestStr);

private:
    // A run reads the dictionary once, as the file is at its start.
    using Dictionary = cIniControl::Snapshot;

    static std::u16string ApplyDictionary(const std::u16string& text,
                                          const std::vector<std::u16string>& entries,
                                          const Dictionary& dictionary);
    // The entries of the dictionary, in the order of their numbers.
    static std::vector<std::u16string> ListDictionaryEntries(const Dictionary& dictionary);
    // One look-alike of the entry drawn at random; empty when it has none.
    static std::u16string PickLookAlike(const std::u16string& entry, const Dictionary& dictionary);
    // The lines of the custom strings file, each followed by CR LF.
    std::u16string ReadCustomStrings() const;
    // Replaces every occurrence of each item of list in text by its protected form.
    static void ProtectEach(const std::u16string& list, ReplacedText& text,
                            const std::vector<std::u16string>& entries,
                            const Dictionary& dictionary);

    std::u16string customStrFileName_;
    cIniControl dictionary_;
};
