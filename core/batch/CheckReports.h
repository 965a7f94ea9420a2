#pragma once

#include "core/batch/ExposedAddresses.h"

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The check's findings written in the forms people and CI systems read.
namespace CheckReports {

struct Finding {
    // The page's path as given on the command line.
    std::string path;
    // The same path relative to the current folder, "/"-separated.
    std::string relative;
    RiskCheck::Exposed exposed;
    // Stable across edits elsewhere in the page: from the relative path,
    // the address, its place and how many times the same address stood in
    // the same place before it in the page, never from its line.
    std::string fingerprint;
    // Set for a finding of its own kind: the page is a link out of the
    // folder checked, which is not read. Where the link leads, as written;
    // exposed is then empty.
    std::string linkOut;
};

// The fingerprint of a finding; occurrence counts the earlier findings of
// the page with the same address and place.
std::string Fingerprint(const std::string& relative, const RiskCheck::Exposed& exposed,
                        std::size_t occurrence);
// The finding of a page at path that is a link out of the folder checked,
// to target (as the link writes it).
Finding LinkOut(const std::string& path, const std::string& target);

// A path relative to the current folder, in its shortest form.
std::string RelativePath(const std::string& path);

// "path:line:column: address (where: place)", with "; protection: weak"
// before the ")" for an address that is not plain. Control characters of
// the path are written as C escapes ("\n"). A link out of the folder is
// "path: link out of the folder to TARGET, not checked".
std::string TextLine(const Finding& finding);
// The same for an address of a page, after the page's path as OnOneLine
// shows it, appended to text.
void AppendTextLine(std::string& text, std::string_view shownPath,
                    const RiskCheck::Exposed& exposed);
// Text on one line: its control characters written as C escapes ("\n").
std::string OnOneLine(const std::string& text);

// The program's own JSON document. A path that is not UTF-8 stands with
// "\ufffd" for its stray bytes, and in "path_base64" as it is.
std::string Json(const std::vector<Finding>& findings, const std::vector<std::string>& errors,
                 std::size_t files);

// A SARIF 2.1.0 log with one run, one rule per protection level that can
// be a finding.
std::string Sarif(const std::vector<Finding>& findings);

// One "::error file=...,line=...,col=...::message" line a finding (a
// "::warning" for a weak one), as GitHub Actions shows annotations.
std::string Github(const std::vector<Finding>& findings);

// A GitLab code-quality report: a JSON array of issues.
std::string Gitlab(const std::vector<Finding>& findings);

// A baseline file: a heading comment, then per finding its fingerprint, its
// path and its address, separated by tabs.
std::string Baseline(const std::vector<Finding>& findings);

// The fingerprints a baseline file holds. Lines starting with "#" and empty
// lines are passed over; the fingerprint is a line's first field.
std::set<std::string> BaselineFingerprints(const std::string& bytes);

// A unified diff of a file's bytes before and after a change ("--- a/PATH",
// "+++ b/PATH", hunks with three lines of context); empty when they are the
// same.
std::string UnifiedDiff(const std::string& relative, std::string_view before,
                        std::string_view after);

} // namespace CheckReports
