#pragma once

#include "core/settings/IniDocument.h"

#include <optional>
#include <string>
#include <utility>

// Reads and writes one key of one INI file at a time. Nothing is cached:
// every read goes to the file, every write replaces the file at once, so
// several processes share the values. Section and key names match without
// regard to letter case; the file is in the program's code page.
class cIniControl {
public:
    cIniControl() = default;
    explicit cIniControl(std::u16string filename) : filename_(std::move(filename)) {}

    // Full path of the INI file; empty until the object is pointed at one.
    const std::u16string& INIFilename() const { return filename_; }
    void INIFilename(const std::u16string& filename) { filename_ = filename; }

    // The stored value, blanks around it removed and one pair of enclosing
    // quotes (double or single) taken off, cut to 254 bytes of the code page.
    // def when the section or key is missing; "" when INIFilename is empty.
    std::u16string ReadINI(const std::u16string& section, const std::u16string& key,
                           const std::u16string& def) const;

    // Stores the value; an absent value removes the key, an absent key removes
    // the whole section. False when INIFilename is empty or the file could not
    // be written.
    bool WriteINI(const std::u16string& section, std::optional<std::u16string> key,
                  std::optional<std::u16string> value);
    // Why the last WriteINI that could not write its file failed, as
    // "<path>: <reason>"; empty after a write that succeeded or was refused.
    const std::string& LastWriteError() const { return lastError_; }

    // The file as it is now, parsed once: its reads answer as ReadINI would
    // have answered at this moment, without going to the file again. For the
    // many reads of one run (a dictionary's entries and their look-alikes).
    class Snapshot {
    public:
        std::u16string ReadINI(const std::u16string& section, const std::u16string& key,
                               const std::u16string& def) const;

    private:
        friend class cIniControl;
        bool pointed_ = false; // at a file: an unnamed one reads "" for everything
        std::string codePage_; // the reads' 254-byte cut counts in it
        IniValues values_;
    };
    Snapshot TakeSnapshot() const;

    // Boolean reader: "True"/"False" in any letter case, or a number (0 is
    // false, anything else true). Text that is neither gives def.
    bool ReadBool(const std::u16string& section, const std::u16string& key, bool def) const;

    // Decimal number reader; text that is not a number gives def.
    long ReadNumber(const std::u16string& section, const std::u16string& key, long def) const;

private:
    std::u16string filename_;
    std::string lastError_;
};

// The conversions the readers use, for callers holding a value already.
// Empty optional when the text is neither a boolean word nor a number.
std::optional<bool> ParseIniBool(const std::u16string& text);
std::optional<long> ParseIniNumber(const std::u16string& text);
