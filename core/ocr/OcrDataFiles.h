#pragma once

#include "core/settings/IniDocument.h"
#include "core/settings/Settings.h"

#include <string>
#include <vector>

// The look-alike dictionary while the user edits it: the whole file in
// memory, its entries listed under "Strings" as "Data1", "Data2", ... and
// each entry's look-alikes in a section of the entry's name under "1", "2", ...
class OcrDictionaryCopy {
public:
    // A missing file gives an empty dictionary; one that exists but cannot
    // be read throws FileError, so that it is never taken for an empty one.
    static OcrDictionaryCopy Load(const std::u16string& path);
    OcrDictionaryCopy();

    // The entries in their order, up to the first empty one.
    std::vector<std::u16string> Entries() const;
    // The look-alikes of an entry, up to the first empty one.
    std::vector<std::u16string> LookAlikes(const std::u16string& entry) const;
    // Replaces the entry's look-alikes by the non-empty lines, numbered from 1
    // without gaps, quoted so that blanks at either end survive.
    void StoreLookAlikes(const std::u16string& entry, const std::vector<std::u16string>& lines);
    // Lists the entry after the last one.
    void AddEntry(const std::u16string& entry);
    // Removes the entry's look-alikes and its first place in the list; the
    // entries after it move up one number.
    void DeleteEntry(const std::u16string& entry);

    // The file's bytes as they are to be written.
    std::string Bytes() const { return document_.Bytes(); }

private:
    explicit OcrDictionaryCopy(IniDocument document) : document_(std::move(document)) {}

    IniDocument document_;
};

// The non-empty lines of a custom strings text, each followed by CR LF: the
// engine uses every non-empty line, so none is lost past an empty one.
std::u16string CustomStringLines(const std::u16string& text);

// Where an edited data file is written. A file in the program's folder that
// cannot be written (an installed program) goes to the user's folder under
// its own name; any other path is written where it is.
std::u16string EditableDataPath(const std::u16string& path, const std::u16string& programFolder,
                                bool programFolderWritable, const std::u16string& userFolder);

// A data file's path as the settings store it: relative to the program's
// folder only when it lies in it, else absolute.
std::u16string StoredDataPath(const std::u16string& path, const std::u16string& programFolder);

// A data file's stored path read back: relative to the program's folder. A
// settings file written on Windows separates folders with backslashes
// ("dic\my.dat"), so they are read as separators unless a file of that very
// name exists; a path with a drive or a server ("C:\Users\...") names no file
// here and comes back as stored, to be reported as not found.
std::u16string ReadStoredDataPath(const std::u16string& stored,
                                  const std::u16string& programFolder);

// The data file the settings name under the key (the dictionary or the
// custom strings file), as ReadStoredDataPath reads it.
std::u16string ConfiguredDataPath(const SettingKey& key,
                                  const cIniControl& settings = AppSettings());

// Whether the settings name the data file themselves and nothing is there:
// the user's file is lost or was written for another system.
bool ConfiguredDataFileMissing(const SettingKey& key, const cIniControl& settings = AppSettings());
