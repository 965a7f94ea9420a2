#pragma once

#include "core/batch/BatchOptions.h"
#include "core/batch/ExposedAddresses.h"
#include "core/batch/SiteFiles.h"

#include <cstdio>
#include <string>
#include <vector>

// The check mode: every page named, or found under a folder named, is
// scanned for exposed mail addresses, which are reported the way compilers
// report, "path:line:column: address (where: place)", as one JSON document,
// or in the forms CI systems read (CheckReports).
namespace SiteCheck {

enum class Format { Text, Json, Sarif, Github, Gitlab };

struct Options {
    Format format = Format::Text;
    SiteFiles::Selection selection;
    // The code page of a page that declares no encoding.
    std::string codePage = "UTF-8";
    // An address protected less than this is a finding.
    RiskCheck::Protection minProtection = RiskCheck::Protection::Weak;
    // Findings whose fingerprints this file holds are not reported.
    std::string baseline;
    // Where to record the findings as a baseline instead of failing on them.
    std::string writeBaseline;
    // Protect the plain findings in place first, then report what is left;
    // with dryRun, print the change as a unified diff instead of writing it.
    bool fix = false;
    bool dryRun = false;
    // The output form of the fix.
    BatchOptions batch;
};

// The exit status: 0 when no page exposes an address (or the baseline was
// written), 1 when one does (for a dry run: when a page would change), 2 when a file or folder
// could not be read (each reported on err as "Ventle: path: reason"). Native paths, as given.
int Run(const std::vector<std::string>& paths, const Options& options, std::FILE* out,
        std::FILE* err);

// A string as a JSON string, quotes included; a byte that is not valid UTF-8
// becomes "\ufffd".
std::string JsonString(const std::string& text);

} // namespace SiteCheck
