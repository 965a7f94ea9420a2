#pragma once

#include "core/batch/SiteFiles.h"

#include <cstdio>
#include <string>
#include <vector>

// The check mode: every page named, or found under a folder named, is
// scanned for exposed mail addresses, which are reported the way compilers
// report, "path:line:column: address (where: place)", or as one JSON
// document.
namespace SiteCheck {

enum class Format { Text, Json };

struct Options {
    Format format = Format::Text;
    SiteFiles::Selection selection;
    // The code page of a page that declares no encoding.
    std::string codePage = "UTF-8";
};

// The exit status: 0 when no page exposes an address, 1 when one does, 2
// when a file or folder could not be read (each reported on err as
// "Ventle: path: reason"). Native paths, as given.
int Run(const std::vector<std::string>& paths, const Options& options, std::FILE* out,
        std::FILE* err);

// A string as a JSON string, quotes included.
std::string JsonString(const std::string& text);

} // namespace SiteCheck
