#include "core/batch/SiteCheck.h"

#include "core/batch/BatchFiles.h"
#include "core/batch/CheckReports.h"
#include "core/batch/ExposedAddresses.h"
#include "core/batch/HiddenDecoys.h"
#include "core/batch/MailAddressFile.h"
#include "core/text/AtomicFile.h"
#include "core/text/CodePage.h"
#include "core/text/FileError.h"
#include "core/text/TextFile.h"
#include "core/text/TreeFiles.h"
#include "core/text/Utf.h"
#include "core/text/mPath.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace SiteCheck {
namespace {

using CheckReports::Finding;

class Checker {
public:
    Checker(const Options& options, std::FILE* out, std::FILE* err)
        : options_(options), out_(out), err_(err) {}

    void Path(const std::string& path) {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            Folder(path);
            return;
        }
        File(path);
    }

    // False when the baseline cannot be read.
    bool ReadBaseline() {
        if (options_.baseline.empty())
            return true;
        try {
            baseline_ = CheckReports::BaselineFingerprints(
                ReadFileBytes(mPath::FromNative(options_.baseline)));
            return true;
        } catch (const FileError& error) {
            Error(error.what());
            return false;
        }
    }

    int Finish() {
        FlushLines();
        if (options_.fix)
            return !errors_.empty() ? 2 : changed_ ? 1 : 0;
        if (!options_.writeBaseline.empty())
            return WriteBaseline();
        Print(Report());
        if (!errors_.empty())
            return 2;
        return found_ == 0 ? 0 : 1;
    }

private:
    void Folder(const std::string& folder) {
        const SiteFiles::Walked walked = SiteFiles::Walk(folder, options_.selection);
        for (const std::string& error : walked.errors)
            Error(error);
        const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
        for (const SiteFiles::File& file : walked.files) {
            if (file.page)
                File(prefix + file.relative);
            else if (file.link && SiteFiles::IsPage(file.relative, options_.selection))
                LinkedPage(folder, prefix + file.relative);
        }
    }

    // A page that is a link is served as the page it leads to: one in the
    // folder is checked under the link's name, one out of it is not read
    // but reported, so that no page of the site goes unchecked unsaid.
    void LinkedPage(const std::string& folder, const std::string& path) {
        const std::optional<std::string> root = RealPath(folder);
        const std::optional<std::string> target = RealPath(path);
        if (!root || !target || target->starts_with(*root == "/" ? *root : *root + "/")) {
            File(path); // a link that leads nowhere is reported as it is read
            return;
        }
        ++files_;
        Finding finding = CheckReports::LinkOut(path, LinkText(path));
        if (!baseline_.contains(finding.fingerprint))
            Found(std::move(finding));
    }

    static std::optional<std::string> RealPath(const std::string& path) {
        char resolved[PATH_MAX];
        if (!::realpath(path.c_str(), resolved))
            return std::nullopt;
        return std::string(resolved);
    }

    static std::string LinkText(const std::string& path) {
        std::string text(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
        text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
        return text;
    }

    void File(const std::string& path) {
        // What a page that failed midway found stands before the next one's.
        FlushLines();
        ++files_;
        try {
            const std::u16string name = mPath::FromNative(path);
            const std::string_view bytes = pageRoom_.Read(name);
            if (!MayHoldFinding(bytes))
                return;
            // A UTF-8 page is scanned with its lines as they stand; any other
            // as ReadPageFile reads it, without the empty lines it drops.
            const PageReading reading = PageReadingOf(name, options_.codePage);
            std::u16string text;
            std::size_t dropped = 0;
            bool stored = true;
            std::optional<std::vector<RiskCheck::Exposed>> found = FoundInBytes(bytes, reading);
            if (!found) {
                stored = TextAsStored(bytes, reading, text);
                if (!stored) {
                    dropped = RiskCheck::DroppedLeadingLines(bytes);
                    text = TextOfFileBytes(name, std::string(bytes), &reading);
                }
                found = RiskCheck::ExposedAddresses(text, PlainOnly());
            }
            // Text reports show the path as given: the relative one, which
            // asks for the current folder, is made only where it is used.
            const std::string relative = KeepsFindings() || !baseline_.empty() || options_.fix
                                             ? CheckReports::RelativePath(path)
                                             : std::string();
            // How often each address stood in each place before, which tells
            // repeated findings apart without their lines.
            std::map<std::pair<std::u16string, std::string>, std::size_t> seen;
            // The plain findings a fix protects, where they start.
            std::vector<std::pair<std::size_t, std::u16string>> fixes;
            for (RiskCheck::Exposed& exposed : *found) {
                if (exposed.protection >= options_.minProtection)
                    continue;
                exposed.line += dropped;
                std::string fingerprint;
                if (KeepsFindings() || !baseline_.empty()) {
                    const std::size_t occurrence = seen[{exposed.address, exposed.where}]++;
                    fingerprint = CheckReports::Fingerprint(relative, exposed, occurrence);
                    if (baseline_.contains(fingerprint))
                        continue;
                }
                if (!options_.fix && !KeepsFindings())
                    Reported(path, exposed);
                else if (!options_.fix)
                    Found({path, relative, std::move(exposed), std::move(fingerprint), {}});
                else if (exposed.protection == RiskCheck::Protection::None)
                    fixes.emplace_back(exposed.offset, exposed.address);
            }
            FlushLines();
            if (!fixes.empty())
                Fix(path, relative, reading, stored, text, fixes);
        } catch (const FileError& error) {
            Error(error.what());
        } catch (const CodePage::Error& error) {
            Error(path + ": " + error.what());
        } catch (const std::bad_alloc&) {
            // The page's memory is given back by now: the other pages go on.
            Error(path + ": not enough memory");
        }
    }

    // Below the strong grade only plain addresses are reported (or fixed),
    // so the escapes of a page need not be decoded at all.
    bool PlainOnly() const { return options_.minProtection <= RiskCheck::Protection::Weak; }

    // The findings of a UTF-8 page read from its bytes, when only plain
    // addresses are reported and the bytes answer alone; a fix needs the
    // page's text.
    std::optional<std::vector<RiskCheck::Exposed>> FoundInBytes(std::string_view bytes,
                                                                const PageReading& reading) const {
        if (!PlainOnly() || options_.fix)
            return std::nullopt;
        const std::optional<std::string_view> utf8 = Utf8AsStored(bytes, reading);
        return utf8 ? RiskCheck::PlainExposedInUtf8(*utf8) : std::nullopt;
    }

    // Whether the page's bytes may hold what is reported: a page without an
    // "@" holds no plain address.
    bool MayHoldFinding(std::string_view bytes) const {
        return PlainOnly() ? RiskCheck::MayHoldPlainAddress(bytes)
                           : RiskCheck::MayHoldAddress(bytes);
    }

    // Protects the findings at their places as /E would: a UTF-8 page keeps
    // every other byte; any other is written back as /E writes it.
    void Fix(const std::string& path, const std::string& relative, const PageReading& reading,
             bool stored, const std::u16string& text,
             const std::vector<std::pair<std::size_t, std::u16string>>& fixes) {
        const std::u16string name = mPath::FromNative(path);
        const std::u16string fixed = ProtectAddressesAt(text, fixes, options_.batch, reading.xml);
        if (HiddenDecoys::HoldsLinkData(fixed))
            ScriptFile(name);
        if (stored) {
            const std::string before = ReadFileBytes(name);
            const std::string signature = before.starts_with("\xEF\xBB\xBF") ? "\xEF\xBB\xBF" : "";
            const std::string after = signature + Utf::ToUtf8(fixed);
            if (options_.dryRun)
                Changed(CheckReports::UnifiedDiff(relative, before, after));
            else
                ReplaceFileContents(name, after);
            return;
        }
        TextFormat format;
        ReadPageFile(name, reading, &format);
        if (!options_.dryRun) {
            WriteTextFile(name, fixed, &format, true);
            return;
        }
        // The bytes /E would write, made beside the system's other temporary files.
        const std::string before = ReadFileBytes(name);
        const std::u16string scratch =
            mPath::FromNative((std::filesystem::temp_directory_path() /
                               ("ventle-fix-" + std::to_string(::getpid()) + ".tmp"))
                                  .string());
        WriteTextFile(scratch, fixed, &format, true);
        const std::string after = ReadFileBytes(scratch);
        std::filesystem::remove(mPath::ToNative(scratch));
        Changed(CheckReports::UnifiedDiff(relative, before, after));
    }

    // The script file the script element of a fixed page loads, beside the
    // page; a dry run shows it once as the file it would write.
    void ScriptFile(const std::u16string& page) {
        const std::u16string name = ScriptFileBeside(page);
        const std::string script = HiddenDecoys::ScriptText();
        if (!options_.dryRun) {
            BatchFiles::WriteIfChanged(name, script);
            return;
        }
        if (!scriptsShown_.insert(name).second)
            return;
        const std::string native = mPath::ToNative(name);
        const std::string before =
            TreeFiles::StateOf(native).exists ? ReadFileBytes(name) : std::string();
        Changed(CheckReports::UnifiedDiff(CheckReports::RelativePath(native), before, script));
    }

    void Changed(const std::string& diff) {
        Print(diff);
        changed_ = changed_ || !diff.empty();
    }

    void Found(Finding finding) {
        // A fix reports in the check that follows it.
        if (options_.fix)
            return;
        ++found_;
        if (KeepsFindings())
            findings_.push_back(std::move(finding));
        else
            Print(CheckReports::TextLine(finding));
    }

    // A finding reported at once, as text, and not kept: the lines of a page
    // are written together.
    void Reported(const std::string& path, const RiskCheck::Exposed& exposed) {
        ++found_;
        if (lines_.empty())
            shownPath_ = CheckReports::OnOneLine(path);
        CheckReports::AppendTextLine(lines_, shownPath_, exposed);
    }

    void FlushLines() {
        Print(lines_);
        lines_.clear();
    }

    // Whether the findings are kept for what is written after the pages (and
    // so need their fingerprints): text reports each as it goes.
    bool KeepsFindings() const {
        return options_.format != Format::Text || !options_.writeBaseline.empty();
    }

    void Error(const std::string& error) {
        std::fprintf(err_, "Ventle: %s\n", error.c_str());
        errors_.push_back(error);
    }

    void Print(const std::string& text) { std::fputs(text.c_str(), out_); }

    // What stands on out after the pages: text reports as they go.
    std::string Report() const {
        switch (options_.format) {
        case Format::Json:
            return CheckReports::Json(findings_, errors_, files_);
        case Format::Sarif:
            return CheckReports::Sarif(findings_);
        case Format::Github:
            return CheckReports::Github(findings_);
        case Format::Gitlab:
            return CheckReports::Gitlab(findings_);
        default:
            return {};
        }
    }

    int WriteBaseline() {
        if (!errors_.empty())
            return 2;
        try {
            AtomicFile file(mPath::FromNative(options_.writeBaseline));
            file.Write(CheckReports::Baseline(findings_));
            file.Commit();
        } catch (const FileError& error) {
            Error(error.what());
            return 2;
        }
        std::fprintf(err_, "Ventle: %zu findings recorded in %s\n", findings_.size(),
                     options_.writeBaseline.c_str());
        return 0;
    }

    const Options& options_;
    std::FILE* out_;
    std::FILE* err_;
    std::size_t files_ = 0;
    std::vector<Finding> findings_;
    std::size_t found_ = 0;
    std::vector<std::string> errors_;
    std::set<std::string> baseline_;
    bool changed_ = false;
    std::set<std::u16string> scriptsShown_;
    // Each page's bytes in turn.
    FileRoom pageRoom_;
    // The text lines of the page's findings so far, and its path as they show it.
    std::string lines_;
    std::string shownPath_;
};

} // namespace

int Run(const std::vector<std::string>& paths, const Options& options, std::FILE* out,
        std::FILE* err) {
    Checker checker(options, out, err);
    if (!checker.ReadBaseline())
        return 2;
    if (options.fix) {
        for (const std::string& path : paths)
            checker.Path(path);
        const int status = checker.Finish();
        if (options.dryRun || status == 2)
            return status;
        // What is left after the fix is the report.
        Options report = options;
        report.fix = false;
        return Run(paths, report, out, err);
    }
    for (const std::string& path : paths)
        checker.Path(path);
    return checker.Finish();
}

std::string JsonString(const std::string& text) {
    std::string json = "\"";
    std::string_view rest = text;
    while (!rest.empty()) {
        // A byte that is no part of valid UTF-8 (a file name may hold any)
        // is written as the replacement character, so the document stays
        // valid JSON.
        std::u16string decoded;
        const std::size_t bad = Utf::AppendFromUtf8(rest, decoded);
        for (const char c : rest.substr(0, bad)) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                json += '\\';
                json += c;
            } else if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                json += escaped;
            } else {
                json += c;
            }
        }
        if (bad == std::string_view::npos)
            break;
        json += "\\ufffd";
        rest.remove_prefix(bad + 1);
    }
    return json + "\"";
}

} // namespace SiteCheck
