#include "core/batch/SiteCheck.h"

#include "core/batch/ExposedAddresses.h"
#include "core/text/CodePage.h"
#include "core/text/FileError.h"
#include "core/text/TextFile.h"
#include "core/text/Utf.h"
#include "core/text/mPath.h"

#include <sys/stat.h>

namespace SiteCheck {
namespace {

struct Finding {
    std::string path;
    RiskCheck::Exposed exposed;
};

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

    int Finish() {
        if (options_.format == Format::Json)
            PrintJson();
        if (!errors_.empty())
            return 2;
        return findings_.empty() ? 0 : 1;
    }

private:
    void Folder(const std::string& folder) {
        const SiteFiles::Walked walked = SiteFiles::Walk(folder, options_.selection);
        for (const std::string& error : walked.errors)
            Error(error);
        const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
        for (const SiteFiles::File& file : walked.files)
            if (file.page)
                File(prefix + file.relative);
    }

    void File(const std::string& path) {
        ++files_;
        try {
            const std::u16string name = mPath::FromNative(path);
            std::string bytes = ReadFileBytes(name);
            if (!RiskCheck::MayHoldAddress(bytes))
                return;
            // A UTF-8 page is scanned with its lines as they stand; any other
            // as ReadPageFile reads it, without the empty lines it drops.
            const PageReading reading = PageReadingOf(name, options_.codePage);
            std::u16string text;
            std::size_t dropped = 0;
            if (!TextAsStored(bytes, reading, text)) {
                dropped = RiskCheck::DroppedLeadingLines(bytes);
                text = TextOfFileBytes(name, std::move(bytes), &reading);
            }
            for (RiskCheck::Exposed& exposed : RiskCheck::ExposedAddresses(text)) {
                exposed.line += dropped;
                Found({path, std::move(exposed)});
            }
        } catch (const FileError& error) {
            Error(error.what());
        } catch (const CodePage::Error& error) {
            Error(path + ": " + error.what());
        }
    }

    void Found(Finding finding) {
        if (options_.format == Format::Text) {
            const RiskCheck::Exposed& e = finding.exposed;
            std::fprintf(out_, "%s:%zu:%zu: %s (where: %s)\n", finding.path.c_str(), e.line,
                         e.column, Utf::ToUtf8(e.address).c_str(), e.where.c_str());
        }
        findings_.push_back(std::move(finding));
    }

    void Error(const std::string& error) {
        std::fprintf(err_, "Ventle: %s\n", error.c_str());
        errors_.push_back(error);
    }

    void PrintJson() {
        std::string json = "{\n  \"findings\": [";
        for (std::size_t i = 0; i < findings_.size(); ++i) {
            const RiskCheck::Exposed& e = findings_[i].exposed;
            json += std::string(i ? "," : "") +
                    "\n    {\"path\": " + JsonString(findings_[i].path) +
                    ", \"line\": " + std::to_string(e.line) +
                    ", \"column\": " + std::to_string(e.column) +
                    ", \"address\": " + JsonString(Utf::ToUtf8(e.address)) +
                    ", \"where\": " + JsonString(e.where) + "}";
        }
        json += findings_.empty() ? "]" : "\n  ]";
        json += ",\n  \"errors\": [";
        for (std::size_t i = 0; i < errors_.size(); ++i)
            json += std::string(i ? ", " : "") + JsonString(errors_[i]);
        json += "],\n  \"files\": " + std::to_string(files_) +
                ",\n  \"exposed\": " + std::to_string(findings_.size()) + "\n}\n";
        std::fputs(json.c_str(), out_);
    }

    const Options& options_;
    std::FILE* out_;
    std::FILE* err_;
    std::size_t files_ = 0;
    std::vector<Finding> findings_;
    std::vector<std::string> errors_;
};

} // namespace

int Run(const std::vector<std::string>& paths, const Options& options, std::FILE* out,
        std::FILE* err) {
    Checker checker(options, out, err);
    for (const std::string& path : paths)
        checker.Path(path);
    return checker.Finish();
}

std::string JsonString(const std::string& text) {
    std::string json = "\"";
    for (const char c : text) {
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
    return json + "\"";
}

} // namespace SiteCheck
