#include "core/batch/CheckReports.h"

#include "core/batch/SiteCheck.h"
#include "core/text/Utf.h"
#include "core/texts/Version.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace CheckReports {
namespace {

using RiskCheck::Protection;

struct Rule {
    const char* id;
    const char* name;
    const char* summary;
    // SARIF's level, GitLab's severity and GitHub's command.
    const char* level;
    const char* severity;
    const char* command;
};

// Indexed by Protection; the ids stay as they are so that alerts keep their
// history.
constexpr Rule Rules[] = {
    {"VC001", "PlainMailAddress", "A mail address stands in plain characters.", "error", "major",
     "error"},
    {"VC002", "WeaklyProtectedMailAddress",
     "A mail address is protected only by character references or escapes, which a "
     "harvester that decodes the page reads.",
     "warning", "minor", "warning"},
    {"VC003", "PageLinkedFromOutside",
     "A page of the site is a symbolic link out of the folder checked, so its page was not "
     "checked.",
     "warning", "minor", "warning"},
};

const Rule& RuleOf(const Finding& finding) {
    if (!finding.linkOut.empty())
        return Rules[2];
    return Rules[finding.exposed.protection == Protection::None ? 0 : 1];
}

constexpr const char* LinkOutPlace = "link out of the folder";

std::string Address(const Finding& finding) {
    return Utf::ToUtf8(finding.exposed.address);
}

std::string Message(const Finding& finding) {
    if (!finding.linkOut.empty())
        return "The page is a link out of the folder, to " + finding.linkOut + "; not checked.";
    const std::string where = " (where: " + finding.exposed.where + ")";
    if (finding.exposed.protection == Protection::None)
        return "Mail address " + Address(finding) + " stands in plain characters" + where + ".";
    return "Mail address " + Address(finding) + " is only weakly protected" + where + ".";
}

using SiteCheck::JsonString;

// A relative path as a URI reference: every byte but the unreserved ones
// and "/" percent-encoded.
std::string UriOf(const std::string& path) {
    std::string uri;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
            c == '/') {
            uri += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            uri += escaped;
        }
    }
    return uri;
}

// GitHub's workflow commands end a value at a line break, and a property's
// value also at "," and ":".
std::string CommandEscaped(const std::string& text, bool property) {
    std::string escaped;
    for (const char c : text) {
        if (c == '%')
            escaped += "%25";
        else if (c == '\r')
            escaped += "%0D";
        else if (c == '\n')
            escaped += "%0A";
        else if (property && c == ':')
            escaped += "%3A";
        else if (property && c == ',')
            escaped += "%2C";
        else
            escaped += c;
    }
    return escaped;
}

bool IsUtf8(std::string_view bytes) {
    std::u16string decoded;
    return Utf::AppendFromUtf8(bytes, decoded) == std::string_view::npos;
}

std::string Base64(std::string_view bytes) {
    static constexpr char Digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0U);
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= n ? Digits[group >> (18 - 6 * k) & 63] : '=';
    }
    return text;
}

// A name on a line of its own: its control characters in C's escapes, so a
// line break in a file name cannot split a finding over two lines.

std::uint64_t Fnv1a(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string VersionNumber() {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d.%d", Version::Major, Version::Minor,
                  Version::Revision);
    return text;
}

} // namespace

std::string OnOneLine(const std::string& text) {
    // Most paths hold no control character at all.
    if (std::none_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        return text;
    std::string line;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else if (c == '\t')
            line += "\\t";
        else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            line += escaped;
        } else
            line += c;
    }
    return line;
}

std::string Fingerprint(const std::string& relative, const RiskCheck::Exposed& exposed,
                        std::size_t occurrence) {
    std::string key = relative;
    key += '\0';
    key += Utf::ToUtf8(exposed.address);
    key += '\0';
    key += exposed.where;
    key += '\0';
    key += std::to_string(occurrence);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(Fnv1a(key)));
    return text;
}

Finding LinkOut(const std::string& path, const std::string& target) {
    Finding finding;
    finding.path = path;
    finding.relative = RelativePath(path);
    finding.linkOut = target;
    // The whole page, for the formats that place every finding on a line.
    finding.exposed.line = 1;
    finding.exposed.column = 1;
    finding.exposed.address = Utf::FromUtf8(target);
    finding.exposed.where = LinkOutPlace;
    finding.fingerprint = Fingerprint(finding.relative, finding.exposed, 0);
    return finding;
}

std::string RelativePath(const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_absolute()) {
        std::error_code error;
        const std::filesystem::path current = std::filesystem::current_path(error);
        if (!error)
            p = p.lexically_relative(current);
    }
    std::string relative = p.lexically_normal().generic_string();
    return relative.empty() ? path : relative;
}

std::string TextLine(const Finding& finding) {
    if (!finding.linkOut.empty())
        return OnOneLine(finding.path) + ": " + LinkOutPlace + " to " + OnOneLine(finding.linkOut) +
               ", not checked\n";
    std::string line;
    AppendTextLine(line, OnOneLine(finding.path), finding.exposed);
    return line;
}

void AppendTextLine(std::string& text, std::string_view shownPath, const RiskCheck::Exposed& e) {
    // Made in place: a large site has a line for each of many thousand findings.
    const auto number = [&](std::size_t n) {
        char digits[24];
        text.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    };
    text += shownPath;
    text += ':';
    number(e.line);
    text += ':';
    number(e.column);
    text += ": ";
    // An address is ASCII; a lone surrogate would be written as ToUtf8 writes it.
    if (const std::size_t before = text.size();
        Utf::AppendUtf8(e.address, text) != std::u16string_view::npos) {
        text.resize(before);
        text += Utf::ToUtf8(e.address);
    }
    text += " (where: ";
    text += e.where;
    if (e.protection != Protection::None) {
        text += "; protection: ";
        text += RiskCheck::ProtectionName(e.protection);
    }
    text += ")\n";
}

std::string Json(const std::vector<Finding>& findings, const std::vector<std::string>& errors,
                 std::size_t files) {
    std::string json = "{\n  \"findings\": [";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const RiskCheck::Exposed& e = findings[i].exposed;
        const std::string& path = findings[i].path;
        // A name that is not UTF-8 is also given as its bytes.
        const std::string bytes = IsUtf8(path) ? "" : ", \"path_base64\": \"" + Base64(path) + "\"";
        if (!findings[i].linkOut.empty()) {
            json += std::string(i ? "," : "") + "\n    {\"path\": " + JsonString(path) + bytes +
                    ", \"where\": \"" + LinkOutPlace +
                    "\", \"link\": " + JsonString(findings[i].linkOut) + ", \"fingerprint\": \"" +
                    findings[i].fingerprint + "\"}";
            continue;
        }
        json += std::string(i ? "," : "") + "\n    {\"path\": " + JsonString(path) + bytes +
                ", \"line\": " + std::to_string(e.line) +
                ", \"column\": " + std::to_string(e.column) +
                ", \"address\": " + JsonString(Address(findings[i])) +
                ", \"where\": " + JsonString(e.where) + ", \"protection\": \"" +
                RiskCheck::ProtectionName(e.protection) + "\", \"fingerprint\": \"" +
                findings[i].fingerprint + "\"}";
    }
    json += findings.empty() ? "]" : "\n  ]";
    json += ",\n  \"errors\": [";
    for (std::size_t i = 0; i < errors.size(); ++i)
        json += std::string(i ? ", " : "") + JsonString(errors[i]);
    json += "],\n  \"files\": " + std::to_string(files) +
            ",\n  \"exposed\": " + std::to_string(findings.size()) + "\n}\n";
    return json;
}

std::string Sarif(const std::vector<Finding>& findings) {
    std::string sarif = "{\n  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n"
                        "  \"version\": \"2.1.0\",\n  \"runs\": [\n    {\n"
                        "      \"tool\": {\n        \"driver\": {\n"
                        "          \"name\": \"Ventlecraft\",\n"
                        "          \"version\": \"" +
                        VersionNumber() + "\",\n          \"rules\": [";
    for (std::size_t i = 0; i < std::size(Rules); ++i) {
        const Rule& rule = Rules[i];
        sarif += std::string(i ? "," : "") + "\n            {\"id\": \"" + rule.id +
                 "\", \"name\": \"" + rule.name +
                 "\", \"shortDescription\": {\"text\": " + JsonString(rule.summary) +
                 "}, \"fullDescription\": {\"text\": " + JsonString(rule.summary) +
                 "}, \"defaultConfiguration\": {\"level\": \"" + rule.level + "\"}}";
    }
    sarif += "\n          ]\n        }\n      },\n"
             "      \"columnKind\": \"unicodeCodePoints\",\n      \"results\": [";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& finding = findings[i];
        const RiskCheck::Exposed& e = finding.exposed;
        const Rule& rule = RuleOf(finding);
        sarif += std::string(i ? "," : "") + "\n        {\"ruleId\": \"" + rule.id +
                 "\", \"ruleIndex\": " + std::to_string(&rule - Rules) + ", \"level\": \"" +
                 rule.level + "\", \"message\": {\"text\": " + JsonString(Message(finding)) +
                 "}, \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": " +
                 JsonString(UriOf(finding.relative)) +
                 "}, \"region\": {\"startLine\": " + std::to_string(e.line) +
                 ", \"startColumn\": " + std::to_string(e.column) +
                 "}}}], \"partialFingerprints\": {\"ventlecraftFinding/v1\": \"" +
                 finding.fingerprint + "\"}, \"properties\": {\"protection\": \"" +
                 RiskCheck::ProtectionName(e.protection) + "\", \"where\": " + JsonString(e.where) +
                 "}}";
    }
    sarif += findings.empty() ? "]\n" : "\n      ]\n";
    sarif += "    }\n  ]\n}\n";
    return sarif;
}

std::string Github(const std::vector<Finding>& findings) {
    std::string lines;
    for (const Finding& finding : findings) {
        const RiskCheck::Exposed& e = finding.exposed;
        const Rule& rule = RuleOf(finding);
        lines += std::string("::") + rule.command +
                 " file=" + CommandEscaped(finding.relative, true) +
                 ",line=" + std::to_string(e.line) + ",col=" + std::to_string(e.column) +
                 ",title=" + CommandEscaped(rule.name, true) +
                 "::" + CommandEscaped(Message(finding), false) + "\n";
    }
    return lines;
}

std::string Gitlab(const std::vector<Finding>& findings) {
    std::string json = "[";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& finding = findings[i];
        const Rule& rule = RuleOf(finding);
        json += std::string(i ? "," : "") +
                "\n  {\"description\": " + JsonString(Message(finding)) + ", \"check_name\": \"" +
                rule.name + "\", \"fingerprint\": \"" + finding.fingerprint +
                "\", \"severity\": \"" + rule.severity +
                "\", \"location\": {\"path\": " + JsonString(finding.relative) +
                ", \"lines\": {\"begin\": " + std::to_string(finding.exposed.line) + "}}}";
    }
    json += findings.empty() ? "]\n" : "\n]\n";
    return json;
}

std::string Baseline(const std::vector<Finding>& findings) {
    std::string text = "# Ventle --check baseline: the findings to accept, by fingerprint\n";
    for (const Finding& finding : findings)
        text += finding.fingerprint + "\t" + OnOneLine(finding.relative) + "\t" + Address(finding) +
                "\n";
    return text;
}

std::set<std::string> BaselineFingerprints(const std::string& bytes) {
    std::set<std::string> fingerprints;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == bytes.npos)
            end = bytes.size();
        const std::string line = bytes.substr(at, end - at);
        at = end + 1;
        const std::size_t field = line.find_first_of("\t \r");
        const std::string fingerprint = line.substr(0, field);
        if (!fingerprint.empty() && fingerprint[0] != '#')
            fingerprints.insert(fingerprint);
    }
    return fingerprints;
}

namespace {

// The lines of a text, each with its line feed (the last may have none).
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const std::size_t next = end == text.npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, next - at));
        at = next;
    }
    return lines;
}

// Lines [aStart, aEnd) of the old text replaced by [bStart, bEnd) of the new.
struct Edit {
    std::size_t aStart, aEnd, bStart, bEnd;
};

// The edits between two texts: line by line where both have as many lines
// (a fix rewrites within lines), else one edit between the common start
// and end.
std::vector<Edit> Edits(const std::vector<std::string_view>& a,
                        const std::vector<std::string_view>& b) {
    std::vector<Edit> edits;
    if (a.size() == b.size()) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] == b[i])
                continue;
            if (!edits.empty() && edits.back().aEnd == i)
                edits.back().aEnd = edits.back().bEnd = i + 1;
            else
                edits.push_back({i, i + 1, i, i + 1});
        }
        return edits;
    }
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    edits.push_back({prefix, a.size() - suffix, prefix, b.size() - suffix});
    return edits;
}

void AppendLine(std::string& diff, char mark, std::string_view line) {
    diff += mark;
    diff += line;
    if (!line.ends_with('\n'))
        diff += "\n\\ No newline at end of file\n";
}

// A hunk's lines as "START,COUNT", counted from 1; an empty range starts at
// the line before it, as a new file's does at 0.
std::string HunkRange(std::size_t from, std::size_t to) {
    return std::to_string(to == from ? from : from + 1) + "," + std::to_string(to - from);
}

} // namespace

std::string UnifiedDiff(const std::string& relative, std::string_view before,
                        std::string_view after) {
    if (before == after)
        return {};
    const std::vector<std::string_view> a = Lines(before), b = Lines(after);
    const std::vector<Edit> edits = Edits(a, b);
    constexpr std::size_t context = 3;
    std::string diff = "--- a/" + relative + "\n+++ b/" + relative + "\n";
    for (std::size_t first = 0; first < edits.size();) {
        // Edits whose contexts meet share a hunk.
        std::size_t last = first;
        while (last + 1 < edits.size() && edits[last + 1].aStart - edits[last].aEnd <= 2 * context)
            ++last;
        const std::size_t aFrom = edits[first].aStart - std::min(context, edits[first].aStart);
        const std::size_t bFrom = edits[first].bStart - (edits[first].aStart - aFrom);
        const std::size_t aTo = std::min(a.size(), edits[last].aEnd + context);
        const std::size_t bTo = edits[last].bEnd + (aTo - edits[last].aEnd);
        diff += "@@ -" + HunkRange(aFrom, aTo) + " +" + HunkRange(bFrom, bTo) + " @@\n";
        std::size_t at = aFrom;
        for (std::size_t e = first; e <= last; ++e) {
            for (; at < edits[e].aStart; ++at)
                AppendLine(diff, ' ', a[at]);
            for (std::size_t i = edits[e].aStart; i < edits[e].aEnd; ++i)
                AppendLine(diff, '-', a[i]);
            for (std::size_t i = edits[e].bStart; i < edits[e].bEnd; ++i)
                AppendLine(diff, '+', b[i]);
            at = edits[e].aEnd;
        }
        for (; at < aTo; ++at)
            AppendLine(diff, ' ', a[at]);
        first = last + 1;
    }
    return diff;
}

} // namespace CheckReports
