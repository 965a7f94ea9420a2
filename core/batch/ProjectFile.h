#pragma once

#include <optional>
#include <string>
#include <vector>

// A site's own defaults for the check and the batch runs: the file
// ".ventlecraft.ini", looked for in the folder of each path given and in
// every folder above it up to the root, the nearest one winning. It is an
// INI file as the settings file is:
//
//   [check]
//   include = *.php, *.tpl
//   exclude = vendor
//   min-protection = strong
//   baseline = known-addresses.txt
//   format = sarif
//   [encode]
//   encode-type = 2
//   hex-code = 3
//   seed = 7
//
// What the command line gives wins over what the file says.
namespace ProjectFile {

inline constexpr const char* FileName = ".ventlecraft.ini";

struct Values {
    // The file the values come from; empty when none was found.
    std::string path;
    std::vector<std::string> include;
    std::vector<std::string> exclude;
    std::optional<std::string> minProtection;
    // Against the file's folder.
    std::optional<std::string> baseline;
    std::optional<std::string> format;
    std::optional<std::string> encodeType;
    std::optional<std::string> hexCode;
    std::optional<std::string> seed;
};

// The nearest project file from the path (a folder, or the folder of a
// file) up to the root; empty when there is none.
std::string Find(const std::string& path);

// The values of the nearest project file of the first path that has one;
// none when no path has one. Throws FileError when that file cannot be read.
Values ForPaths(const std::vector<std::string>& paths);

} // namespace ProjectFile
