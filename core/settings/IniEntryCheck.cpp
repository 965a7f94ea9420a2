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

std::u16string IniEntryFaultText(IniEntryFault fault, bool japanese) {
    switch (fault) {
    case IniEntryFault::None:
        return {};
    case IniEntryFault::Empty:
        return japanese ? u"項目名が入力されていません。" : u"The name is empty.";
    case IniEntryFault::BlankOnly:
        return japanese ? u"空白だけの項目名は使用できません。"
                        : u"A name made only of blanks cannot be used.";
    case IniEntryFault::OuterBlanks:
        return japanese ? u"項目名の先頭と末尾には空白を置けません。"
                        : u"A name cannot begin or end with a blank.";
    case IniEntryFault::LineBreak:
        return japanese ? u"改行を含む文字列は使用できません。"
                        : u"A text holding a line break cannot be used.";
    case IniEntryFault::Bracket:
        return japanese ? u"項目名に「]」は使用できません。" : u"A name cannot hold \"]\".";
    case IniEntryFault::TooLong:
        return japanese ? u"文字列が長すぎます (最大 254 バイト)。"
                        : u"The text is too long (at most 254 bytes).";
    case IniEntryFault::NotInCodePage:
        return japanese ? u"保存できない文字が含まれています。"
                        : u"The text holds a character that cannot be stored.";
    case IniEntryFault::IndexSection:
        return japanese ? u"この項目名は予約されているため使用できません。"
                        : u"This name is reserved and cannot be used.";
    case IniEntryFault::Duplicate:
        return japanese ? u"同じ項目名 (大文字と小文字の違いを除く) が既に登録されています。"
                        : u"An entry of the same name (ignoring letter case) already exists.";
    }
    return {};
}
