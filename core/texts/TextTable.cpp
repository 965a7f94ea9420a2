#include "core/texts/TextTable.h"

#include "core/text/Utf.h"

#include <charconv>
#include <string>
#include <vector>

namespace TextTable {

namespace {

std::u16string Unescape(std::string_view text, size_t lineNumber) {
    std::u16string result;
    const std::u16string decoded = Utf::FromUtf8(text);
    for (size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i] != u'\\') {
            result.push_back(decoded[i]);
            continue;
        }
        const char16_t next = i + 1 < decoded.size() ? decoded[++i] : u'\0';
        if (next == u'n')
            result += u"\r\n";
        else if (next == u't')
            result += u'\t';
        else if (next == u'\\')
            result += u'\\';
        else
            throw FormatError("texts line " + std::to_string(lineNumber) +
                              ": unknown escape after a backslash");
    }
    return result;
}

std::vector<std::string_view> Columns(std::string_view line) {
    std::vector<std::string_view> columns;
    for (;;) {
        const size_t tab = line.find('\t');
        columns.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return columns;
        line.remove_prefix(tab + 1);
    }
}

} // namespace

std::unordered_map<int, std::u16string> Parse(std::string_view data) {
    std::unordered_map<int, std::u16string> table;
    size_t lineNumber = 0;
    while (!data.empty()) {
        const size_t end = data.find('\n');
        std::string_view line = data.substr(0, end);
        data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
        ++lineNumber;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty() || line.starts_with('#'))
            continue;
        const std::vector<std::string_view> columns = Columns(line);
        int id = 0;
        const auto [rest, error] =
            std::from_chars(columns[0].data(), columns[0].data() + columns[0].size(), id);
        const std::string where = "texts line " + std::to_string(lineNumber) + ": ";
        if (error != std::errc() || rest != columns[0].data() + columns[0].size() ||
            columns.size() < 2 || columns.size() > 3)
            throw FormatError(where + "expected id, Japanese text and English text");
        if (id < 1 || id >= EnglishOffset)
            throw FormatError(where + "the id must lie between 1 and 1999");
        if (!table.emplace(id, Unescape(columns[1], lineNumber)).second)
            throw FormatError(where + "the id " + std::to_string(id) + " is given twice");
        if (columns.size() == 3 && !columns[2].empty())
            table.emplace(id + EnglishOffset, Unescape(columns[2], lineNumber));
    }
    return table;
}

} // namespace TextTable
