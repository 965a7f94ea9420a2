#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The values of an INI document parsed once, for many lookups: by section and
// key name without regard to letter case, from the first section of a name and
// the first key of a name within it, as IniDocument::Find reads them.
class IniValues {
public:
    std::optional<std::u16string> Find(const std::u16string& section,
                                       const std::u16string& key) const;

private:
    friend class IniDocument;
    using Keys = std::unordered_map<std::u16string, std::u16string>;
    std::unordered_map<std::u16string, Keys> sections_; // names in small letters
};

// The lines of an INI file in memory, as cIniControl reads and changes them.
// Lines are kept as their bytes, so lines that are not touched (comments,
// lines that do not decode) are written back exactly as they were.
class IniDocument {
public:
    // The bytes in codePage, unless they begin with a UTF-8 signature or hold
    // text beyond ASCII that is valid UTF-8: then in UTF-8.
    IniDocument(std::string_view bytes, const std::string& codePage);
    // The file's lines; a missing or unreadable file gives an empty document.
    static IniDocument FromFile(const std::u16string& path, const std::string& codePage);

    // The value as stored (blanks around it removed, one pair of enclosing
    // quotes taken off), or nothing when the section or key is missing.
    std::optional<std::u16string> Find(const std::u16string& section,
                                       const std::u16string& key) const;
    // Every value Find can give, for many lookups.
    IniValues Values() const;

    // Each returns whether the document changed. Set throws CodePage::Error
    // when the code page cannot hold the line.
    bool Set(const std::u16string& section, const std::u16string& key, const std::u16string& value);
    bool RemoveKey(const std::u16string& section, const std::u16string& key);
    bool RemoveSection(const std::u16string& section);

    std::string Bytes() const;

    // The first line (from 1) whose bytes do not decode, or 0 when all do.
    std::size_t FirstUndecodedLine() const;

private:
    struct Line {
        std::string bytes;
        std::optional<std::u16string> text; // empty when the bytes do not decode
        std::string ending;                 // "\r\n", "\n" or none
    };
    enum class Kind { Other, Section, Key };
    struct Parsed {
        Kind kind = Kind::Other;
        std::u16string name; // the section's or the key's
        std::u16string value;
    };

    static Parsed Parse(const Line& line);
    // Index of every line of each section of that name, header first.
    std::vector<std::pair<size_t, size_t>> SectionRanges(const std::u16string& section) const;
    Line MakeLine(const std::u16string& text) const;

    std::string codePage_;
    std::string signature_;
    std::string lineBreak_ = "\n";
    std::vector<Line> lines_;
};
