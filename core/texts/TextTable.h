#pragma once

#include <stdexcept>
#include <string_view>
#include <unordered_map>

// The text table's data file as compiled into the program, and its reader.
// Format: one text per line, "id<TAB>Japanese<TAB>English" (the English column
// may be left out or empty); "#" starts a comment line; "\n" in a text is a
// CR LF line break, "\t" a tab and "\\" a backslash.
namespace TextTable {

// The English text of Japanese text N has the id N + EnglishOffset.
inline constexpr int EnglishOffset = 2000;

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The UTF-8 text of resources/texts.tsv (generated at build time).
std::string_view Data();

// The texts by id, English ones at id + EnglishOffset. Throws FormatError
// naming the line for a malformed line, an id outside 1..1999 or an id twice.
std::unordered_map<int, std::u16string> Parse(std::string_view data);

} // namespace TextTable
