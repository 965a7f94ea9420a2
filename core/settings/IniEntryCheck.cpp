#include "core/settings/IniEntryCheck.h"

#include "core/text/CodePage.h"
#include "core/text/Utf.h"

#include <algorithm>

namespace {

// The read limit of a value, in bytes of the code page.
constexpr std::size_t MaxValueBytes = 254;

// What the INI reader trims around names and values.
bool IsIniBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// Blank for a person: a text of only these finds nothing worth repairing.
bool IsBlank(char16_t c) {
    return IsIniBlank(c) || c == u'\r' || c == u'\n' || c == u'\u3000';
}

} // namespace

IniEntryFault CheckIniValue(const std::u16string& value) {
    if (value.find_first_of(u"\r\n") != value.npos)
        return IniEntryFault::LineBreak;
    std::string bytes;
    try {
        bytes = CodePage::Encode(value, CodePage::Name(), CodePage::Unencodable::Error);
    } catch (const CodePage::Error&) {
        return IniEntryFault::NotInCodePage;
    }
    return bytes.size() > MaxValueBytes ? IniEntryFault::TooLong : IniEntryFault::None;
}

IniEntryFault CheckIniEntryName(const std::u16string& name, const std::u16string& indexSection,
                                const std::vector<std::u16string>& others) {
    if (name.empty())
        return IniEntryFault::Empty;
    if (std::all_of(name.begin(), name.end(), IsBlank))
        return IniEntryFault::BlankOnly;
    if (IsIniBlank(name.front()) || IsIniBlank(name.back()))
        return IniEntryFault::OuterBlanks;
    if (const IniEntryFault fault = CheckIniValue(name); fault == IniEntryFault::LineBreak)
        return fault;
    if (name.find(u']') != name.npos)
        return IniEntryFault::Bracket;
    if (const IniEntryFault fault = CheckIniValue(name); fault != IniEntryFault::None)
        return fault;
    if (Utf::EqualsIgnoringAsciiCase(name, indexSection))
        return IniEntryFault::IndexSection;
    const bool taken = std::any_of(others.begin(), others.end(), [&](const std::u16string& other) {
        return Utf::EqualsIgnoringAsciiCase(name, other);
    });
    return taken ? IniEntryFault::Duplicate : IniEntryFault::None;
}

std::u16string IniQuoted(const std::u16string& value) {
    return u"\"" + value + u"\"";
}

int IniEntryFaultTextId(IniEntryFault fault) {
    // The texts follow the faults in their order, from 1230 for Empty.
    return fault == IniEntryFault::None ? 0 : 1229 + static_cast<int>(fault);
}
