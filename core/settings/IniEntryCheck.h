#pragma once

#include <string>
#include <vector>

// Whether a user's text survives the INI store as an entry name: a name that
// is both a section of its own and a value listed under the index section
// ("Strings" of the look-alike dictionary, "CustomConvertTexts" of the custom
// replacement store). The reads trim blanks, cut values at 254 bytes, end a
// section name at "]", match names without regard to letter case and cannot
// tell an entry named like the index section from the index itself.
enum class IniEntryFault {
    None,
    Empty,
    BlankOnly,
    OuterBlanks,
    LineBreak,
    Bracket,
    TooLong,
    NotInCodePage,
    IndexSection,
    Duplicate,
};

// The first reason the name would not come back as it went in, or None.
// others: the entries already stored (the one being edited left out).
IniEntryFault CheckIniEntryName(const std::u16string& name, const std::u16string& indexSection,
                                const std::vector<std::u16string>& others = {});

// The same for a value stored under a key: None, LineBreak, TooLong or
// NotInCodePage (blanks and quotes survive when it is written through IniQuoted).
IniEntryFault CheckIniValue(const std::u16string& value);

// The value in double quotes, as a write must store it so that a read gives
// it back with its outer blanks and its own quotes.
std::u16string IniQuoted(const std::u16string& value);

// The number of the reason for the user in the text table
// (resources/texts.tsv); 0 for None.
int IniEntryFaultTextId(IniEntryFault fault);
