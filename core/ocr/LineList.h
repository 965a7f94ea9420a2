#pragma once

#include <string>
#include <string_view>
#include <vector>

// Line lists: the form in which the program hands lists of strings around
// (every item followed by CR LF), and the files they are read from (custom
// strings files, "-T"), one item a line.

// The items of a list, in order, empty ones included; text after the last
// CR LF is an item of its own.
std::vector<std::u16string> LineListItems(std::u16string_view list);
// The same items as views into the list, for long lists.
std::vector<std::u16string_view> LineListViews(std::u16string_view list);
// The items in order, each only the first time it stands in the list.
std::vector<std::u16string> DistinctLineListItems(std::u16string_view list);

// The lines of a line-list file, each followed by CR LF, read like any text
// file of the program (ReadTextFile). The one rule for every such file: a
// missing file is an empty list; a file that exists but cannot be read, or
// whose bytes do not decode, throws FileError naming it.
std::u16string ReadLineList(const std::u16string& path);
