#include "core/startup/SiteCommands.h"

#include "core/batch/BatchFiles.h"
#include "core/batch/FolderRun.h"
#include "core/batch/ProjectFile.h"
#include "core/batch/SiteCheck.h"
#include "core/ocr/OcrDataFiles.h"
#include "core/ocr/cOCREngine.h"
#include "core/settings/Settings.h"
#include "core/text/CodePage.h"
#include "core/text/FileError.h"
#include "core/text/Utf.h"
#include "core/text/mPath.h"
#include "engine/EngineOptions.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace SiteCommands {
namespace {

using ModuleMain::Switch;

std::optional<long> Number(const std::u16string& text, long low, long high) {
    if (text.empty() || text.size() > 6)
        return std::nullopt;
    long n = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c - u'0');
    }
    if (n < low || n > high)
        return std::nullopt;
    return n;
}

// A "--seed" value: a decimal number of 64 bits.
std::optional<std::uint64_t> Seed(const std::optional<std::u16string>& text) {
    if (!text || text->empty() || text->size() > 20)
        return std::nullopt;
    std::uint64_t seed = 0;
    for (const char16_t c : *text) {
        const auto digit = static_cast<std::uint64_t>(c - u'0');
        if (c < u'0' || c > u'9' || seed > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        seed = seed * 10 + digit;
    }
    return seed;
}

// Reads the selection options; false when the word is none of them.
// take gives the option's value, or nothing when the words have ended.
template <class Take>
bool SelectionOption(const std::u16string& word, SiteFiles::Selection& selection, Take take,
                     std::string& error) {
    if (word == u"--hidden")
        selection.hidden = true;
    else if (word == u"--follow-links")
        selection.followLinks = true;
    else if (word == u"--include" || word == u"--exclude") {
        const std::optional<std::u16string> value = take();
        if (!value)
            error = Utf::ToUtf8(word) + " needs a pattern";
        else
            (word == u"--include" ? selection.include : selection.exclude)
                .push_back(mPath::ToNative(*value));
    } else
        return false;
    return true;
}

std::optional<SiteCheck::Format> FormatNamed(const std::optional<std::u16string>& name) {
    using SiteCheck::Format;
    static constexpr std::pair<std::u16string_view, Format> formats[] = {
        {u"text", Format::Text},     {u"json", Format::Json},     {u"sarif", Format::Sarif},
        {u"github", Format::Github}, {u"gitlab", Format::Gitlab},
    };
    for (const auto& [word, format] : formats)
        if (name == word)
            return format;
    return std::nullopt;
}

std::optional<RiskCheck::Protection> ProtectionNamed(const std::optional<std::u16string>& name) {
    using RiskCheck::Protection;
    for (const Protection protection : {Protection::None, Protection::Weak, Protection::Strong})
        if (name && Utf::ToUtf8(*name) == RiskCheck::ProtectionName(protection))
            return protection;
    return std::nullopt;
}

std::optional<std::u16string> Named(const std::optional<std::string>& value) {
    if (!value)
        return std::nullopt;
    return Utf::FromUtf8(*value);
}

// The check's options the command line left open, from the project file.
std::string WithProjectFile(const std::vector<std::string>& paths,
                            const std::set<std::u16string>& given, SiteCheck::Options& options) {
    ProjectFile::Values project;
    try {
        project = ProjectFile::ForPaths(paths);
    } catch (const FileError& error) {
        return error.what();
    }
    if (!given.contains(u"--format") && project.format) {
        const auto format = FormatNamed(Named(project.format));
        if (!format)
            return project.path + ": format takes text, json, sarif, github or gitlab";
        options.format = *format;
    }
    if (!given.contains(u"--min-protection") && project.minProtection) {
        const auto protection = ProtectionNamed(Named(project.minProtection));
        if (!protection)
            return project.path + ": min-protection takes none, weak or strong";
        options.minProtection = *protection;
    }
    if (!given.contains(u"--baseline") && project.baseline)
        options.baseline = *project.baseline;
    if (!given.contains(u"--include"))
        options.selection.include = project.include;
    if (!given.contains(u"--exclude"))
        options.selection.exclude = project.exclude;
    return {};
}

bool IsAddressSwitch(Switch s) {
    return s == Switch::EncodeAddresses || s == Switch::OcrEncodeAddresses;
}

bool IsPageSwitch(Switch s) {
    return s == Switch::EncodePage || s == Switch::OcrEncodePage;
}

// Why the switch does not take an output form option; empty when it does.
// The page switches take the forms with hidden decoys, which the whole-page
// encoding keeps inside the addresses: the rest of the page has its own form.
std::string FormOptionRefused(std::u16string_view word, Switch s, long value) {
    if (IsAddressSwitch(s))
        return {};
    if (word == u"--hex-code")
        return "--hex-code applies to /E and /OE only";
    if (!IsPageSwitch(s))
        return "--encode-type applies to /E, /OE, /FE and /OFE only";
    return HasHiddenDecoys(static_cast<int>(value))
               ? ""
               : "--encode-type takes 6 or 7 with /FE and /OFE";
}

// A folder run's path: against the current folder, without a trailing "/".
std::string FolderPath(const std::u16string& path) {
    std::filesystem::path resolved =
        std::filesystem::weakly_canonical(std::filesystem::absolute(mPath::ToNative(path)));
    std::string text = resolved.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

struct OptionName {
    std::u16string_view name;
    OptionKind kind;
};

constexpr OptionName OptionNames[] = {
    {u"-S", OptionKind::WithValue},
    {u"-C", OptionKind::WithValue},
    {u"-T", OptionKind::WithValue},
    {u"-j", OptionKind::WithValue},
    {u"--jobs", OptionKind::WithValue},
    {u"--include", OptionKind::WithValue},
    {u"--exclude", OptionKind::WithValue},
    {u"--hidden", OptionKind::Flag},
    {u"--follow-links", OptionKind::Flag},
    {u"--encode-type", OptionKind::WithValue},
    {u"--hex-code", OptionKind::WithValue},
    {u"--settings", OptionKind::WithValue},
    {u"--format", OptionKind::WithValue},
    {u"--quit", OptionKind::Flag},
    {u"--no-wait", OptionKind::Flag},
    {u"--seed", OptionKind::WithValue},
    {u"--min-protection", OptionKind::WithValue},
    {u"--baseline", OptionKind::WithValue},
    {u"--write-baseline", OptionKind::WithValue},
    {u"--fix", OptionKind::Flag},
    {u"--dry-run", OptionKind::Flag},
};

// The look-alike options a processor switch's own parsing reads.
bool IsFileOption(std::u16string_view word) {
    return word == u"-S" || word == u"-C" || word == u"-T";
}

std::string UnknownOption(const std::u16string& word) {
    return "unknown option " + Utf::ToUtf8(word);
}

} // namespace

OptionKind KindOf(std::u16string_view word) {
    for (const OptionName& option : OptionNames)
        if (option.name == word)
            return option.kind;
    return OptionKind::None;
}

bool LooksLikeOption(std::u16string_view word) {
    return word.size() > 1 && word[0] == u'-' && word != u"--";
}

int OptionWithoutSwitch(const std::u16string& word) {
    return UsageError(KindOf(word) == OptionKind::None ? UnknownOption(word)
                                                       : Utf::ToUtf8(word) + " needs a switch");
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "Ventle: %s\nTry 'Ventle --help' for more information.\n",
                 message.c_str());
    return UsageStatus;
}

Extracted Extract(Switch batchSwitch, const std::vector<std::u16string>& args) {
    Extracted extracted;
    for (std::size_t i = 0; i < args.size() && extracted.error.empty(); ++i) {
        const std::u16string& word = args[i];
        const auto take = [&]() -> std::optional<std::u16string> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        // What follows "--" is files only, for the switch's own parsing.
        if (word == u"--") {
            extracted.rest.insert(extracted.rest.end(), args.begin() + static_cast<long>(i),
                                  args.end());
            break;
        }
        if (SelectionOption(word, extracted.selection, take, extracted.error))
            continue;
        const bool encodeType = word == u"--encode-type", hexCode = word == u"--hex-code";
        if (word == u"-j" || word == u"--jobs") {
            const auto value = take();
            const auto jobs = value ? Number(*value, 1, 4096) : std::nullopt;
            if (!jobs)
                extracted.error = "-j needs a number of jobs from 1 to 4096";
            else
                extracted.jobs = static_cast<unsigned>(*jobs);
        } else if (encodeType || hexCode) {
            const auto value = take();
            const long high = encodeType ? 7 : 3;
            const auto number = value ? Number(*value, 0, high) : std::nullopt;
            if (!number)
                extracted.error =
                    Utf::ToUtf8(word) + " needs a number from 0 to " + std::to_string(high);
            else if (const std::string refused = FormOptionRefused(word, batchSwitch, *number);
                     !refused.empty())
                extracted.error = refused;
            else
                (encodeType ? extracted.encodeType : extracted.hexCode) = static_cast<int>(*number);
        } else if (word == u"--no-wait") {
            extracted.noWait = true;
        } else if (word == u"--seed") {
            extracted.seed = Seed(take());
            if (!extracted.seed)
                extracted.error = "--seed needs a number from 0 to 18446744073709551615";
        } else if (word == u"--settings") {
            extracted.settings = take();
            if (!extracted.settings || extracted.settings->empty())
                extracted.error = "--settings needs a settings file";
        } else if (IsFileOption(word)) {
            extracted.rest.push_back(word);
            if (const auto value = take())
                extracted.rest.push_back(*value);
        } else if (LooksLikeOption(word)) {
            extracted.error = UnknownOption(word);
        } else {
            extracted.rest.push_back(word);
        }
    }
    return extracted;
}

std::string UseProjectFile(Extracted& extracted, Switch batchSwitch, const std::u16string& source) {
    ProjectFile::Values project;
    try {
        project = ProjectFile::ForPaths({mPath::ToNative(source)});
    } catch (const FileError& error) {
        return error.what();
    }
    const auto number = [&](const std::optional<std::string>& value, const char* key, long high,
                            std::optional<int>& into) -> std::string {
        if (!value || into || !IsAddressSwitch(batchSwitch))
            return {};
        const auto given = Number(*Named(value), 0, high);
        if (!given)
            return project.path + ": " + key + " needs a number from 0 to " + std::to_string(high);
        into = static_cast<int>(*given);
        return {};
    };
    std::string error = number(project.encodeType, "encode-type", 7, extracted.encodeType);
    if (error.empty())
        error = number(project.hexCode, "hex-code", 3, extracted.hexCode);
    if (error.empty() && project.seed && !extracted.seed) {
        extracted.seed = Seed(Named(project.seed));
        if (!extracted.seed)
            error = project.path + ": seed needs a number from 0 to 18446744073709551615";
    }
    return error;
}

namespace {

// A look-alike file the settings name that is not there would leave the run
// without its look-alikes while it looks protected: the run goes on, told.
void TellMissingDataFiles(const BatchOptions& options) {
    const int type = cOCREngine(u"", u"").ConvertDataType();
    const auto tell = [](const std::u16string& path, const char* what) {
        std::fprintf(stderr, "Ventle: %s: %s\n", mPath::ToNative(path).c_str(), what);
    };
    if (type != 0 && options.dictionaryFile.empty() &&
        ConfiguredDataFileMissing(Keys::CustomCharDicFileEngine))
        tell(options.configuredDictionary,
             "the look-alike dictionary named in the settings is not there; no look-alikes "
             "are used");
    if (type > 1 && options.customStringsFile.empty() &&
        ConfiguredDataFileMissing(Keys::CustomStrDataFileEngine))
        tell(options.configuredCustomStrings,
             "the custom strings file named in the settings is not there; its strings are "
             "not protected");
}

} // namespace

BatchOptions OptionsOf(Switch batchSwitch, const ModuleMain::BatchArguments& arguments,
                       const Extracted& extracted) {
    if (extracted.settings) {
        const std::u16string path = mPath::ResolvePath(*extracted.settings, mPath::CurrentFolder());
        BatchFiles::RequireReadable(path);
        UseSettingsFile(path);
    }
    const bool ocrDefence = batchSwitch == Switch::OcrEncodeAddresses ||
                            batchSwitch == Switch::OcrEncodePage ||
                            batchSwitch == Switch::OcrRemoveMailto;
    BatchOptions options = BatchOptionsOf(AppSettings(), ocrDefence);
    options.settingsFile = arguments.SettingsFile;
    options.dictionaryFile = arguments.DictionaryFile;
    options.customStringsFile = arguments.CustomStringsFile;
    // The whole-page encoding takes no form from the settings: only one
    // with hidden decoys, and only when asked for.
    options.encodeType = extracted.encodeType.value_or(
        IsPageSwitch(batchSwitch) ? EnginePresets::WholePage.encodeType : options.encodeType);
    options.hexCode = extracted.hexCode.value_or(options.hexCode);
    options.seed = extracted.seed.value_or(0);
    if (ocrDefence)
        TellMissingDataFiles(options);
    return options;
}

bool IsFolder(const std::u16string& path) {
    struct stat info {};
    return !path.empty() && ::stat(mPath::ToNative(path).c_str(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}

int RunFolder(Switch batchSwitch, const ModuleMain::BatchArguments& arguments,
              const Extracted& extracted, const BatchOptions& batch) {
    const std::string source = FolderPath(arguments.Source);
    const std::string destination = FolderPath(arguments.Destination);
    struct stat info {};
    if (::stat(destination.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "Ventle: %s: not a folder\n", destination.c_str());
        return 1;
    }
    FolderRun::Options options;
    options.processor = IsAddressSwitch(batchSwitch) ? FolderRun::Processor::EncodeAddresses
                        : batchSwitch == Switch::EncodePage || batchSwitch == Switch::OcrEncodePage
                            ? FolderRun::Processor::EncodePage
                            : FolderRun::Processor::RemoveMailto;
    // Paths of the options resolve as a single file's run would take them.
    const auto resolved = [](const std::u16string& path) {
        return path.empty() ? path : mPath::ResolvePath(path, mPath::CurrentFolder());
    };
    options.batch = batch;
    options.batch.settingsFile = resolved(batch.settingsFile);
    options.batch.dictionaryFile = resolved(batch.dictionaryFile);
    options.batch.customStringsFile = resolved(batch.customStringsFile);
    options.selection = extracted.selection;
    options.jobs = extracted.jobs;
    options.wait = !extracted.noWait;
    FolderRun::Summary summary;
    try {
        summary = FolderRun::Run(source, destination, options);
    } catch (const std::runtime_error& error) {
        // Busy, or the destination that cannot be made or locked.
        std::fprintf(stderr, "Ventle: %s\n", error.what());
        return 1;
    }
    std::printf("%s\n", FolderRun::SummaryLine(summary).c_str());
    return summary.failed ? 1 : 0;
}

int Check(const std::vector<std::u16string>& args) {
    SiteCheck::Options options;
    std::optional<std::u16string> settings;
    std::vector<std::string> paths;
    // The options the command line gives, which win over the project file.
    std::set<std::u16string> given;
    std::string error;
    for (std::size_t i = 0; i < args.size() && error.empty(); ++i) {
        if (LooksLikeOption(args[i]))
            given.insert(args[i]);
        const auto take = [&]() -> std::optional<std::u16string> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        if (args[i] == u"--") {
            for (++i; i < args.size(); ++i)
                paths.push_back(mPath::ToNative(args[i]));
            break;
        }
        if (SelectionOption(args[i], options.selection, take, error))
            continue;
        if (args[i] == u"--settings") {
            const auto value = take();
            if (!value || value->empty())
                error = "--settings needs a settings file";
            else
                settings = mPath::ResolvePath(*value, mPath::CurrentFolder());
        } else if (args[i] == u"--format") {
            const auto format = FormatNamed(take());
            if (format)
                options.format = *format;
            else
                error = "--format takes text, json, sarif, github or gitlab";
        } else if (args[i] == u"--fix") {
            options.fix = true;
        } else if (args[i] == u"--dry-run") {
            options.dryRun = true;
        } else if (args[i] == u"--min-protection") {
            const auto protection = ProtectionNamed(take());
            if (protection)
                options.minProtection = *protection;
            else
                error = "--min-protection takes none, weak or strong";
        } else if (args[i] == u"--baseline" || args[i] == u"--write-baseline") {
            std::string& file = args[i] == u"--baseline" ? options.baseline : options.writeBaseline;
            const std::string option = Utf::ToUtf8(args[i]);
            const auto value = take();
            if (!value || value->empty())
                error = option + " needs a file";
            else
                file = mPath::ToNative(*value);
        } else if (LooksLikeOption(args[i])) {
            error = UnknownOption(args[i]);
        } else {
            paths.push_back(mPath::ToNative(args[i]));
        }
    }
    if (error.empty() && paths.empty())
        error = "--check needs a file or folder to check";
    if (error.empty() && options.dryRun && !options.fix)
        error = "--dry-run applies to --fix only";
    if (error.empty())
        error = WithProjectFile(paths, given, options);
    if (!error.empty())
        return UsageError(error);
    // The settings give the code page of the pages that declare none.
    if (settings) {
        try {
            BatchFiles::RequireReadable(*settings);
        } catch (const FileError& unreadable) {
            std::fprintf(stderr, "Ventle: %s\n", unreadable.what());
            return 2;
        }
        UseSettingsFile(*settings);
    }
    options.codePage = CodePage::Name();
    // A fix writes the addresses in the form /E takes from the settings.
    options.batch = BatchOptionsOf(AppSettings());
    return SiteCheck::Run(paths, options, stdout, stderr);
}

} // namespace SiteCommands
