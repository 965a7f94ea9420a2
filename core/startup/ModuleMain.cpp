#include "core/startup/ModuleMain.h"

#include "core/batch/BatchFiles.h"
#include "core/batch/HiddenDecoys.h"
#include "core/batch/MailAddressFile.h"
#include "core/batch/MailtoRemoval.h"
#include "core/batch/PageFile.h"
#include "core/batch/Progress.h"
#include "core/desktop/Desktop.h"
#include "core/settings/Settings.h"
#include "core/startup/SiteCommands.h"
#include "core/text/AtomicFile.h"
#include "core/text/CodePage.h"
#include "core/text/FileError.h"
#include "core/text/Utf.h"
#include "core/text/mPath.h"
#include "core/texts/Language.h"
#include "core/texts/Texts.h"
#include "core/texts/Version.h"
#include "engine/EngineOptions.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>

namespace ModuleMain {

namespace {

// The reason of a write to standard output that failed, kept for the
// report at the end: a text longer than the stream's buffer is written at
// once, and its failure would otherwise leave only the error mark.
int failedWrite = 0;

void PrintText(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) == EOF && failedWrite == 0)
        failedWrite = errno;
}

struct SwitchName {
    std::u16string_view name;
    Switch value;
};

constexpr SwitchName SwitchNames[] = {
    {u"/B", Switch::Agent},
    {u"/E", Switch::EncodeAddresses},
    {u"/OE", Switch::OcrEncodeAddresses},
    {u"/FE", Switch::EncodePage},
    {u"/OFE", Switch::OcrEncodePage},
    {u"/RM", Switch::RemoveMailto},
    {u"/ORM", Switch::OcrRemoveMailto},
    {u"--help", Switch::Help},
    {u"--version", Switch::Version},
    {u"--check", Switch::Check},
};

// The options a processor switch reads; "/OFE" and "/ORM" read "-S" and do not use it.
std::u16string_view AcceptedOptions(Switch batchSwitch) {
    switch (batchSwitch) {
    case Switch::EncodeAddresses:
        return u"S";
    case Switch::OcrEncodeAddresses:
    case Switch::OcrEncodePage:
    case Switch::OcrRemoveMailto:
        return u"SCT";
    default:
        return u"";
    }
}

// The usage's paragraphs in the text table.
constexpr int FirstUsageText = 1300;
constexpr int LastUsageText = 1308;

std::u16string* OptionValue(BatchArguments& arguments, char16_t option) {
    switch (option) {
    case u'S':
        return &arguments.SettingsFile;
    case u'C':
        return &arguments.DictionaryFile;
    default:
        return &arguments.CustomStringsFile;
    }
}

void ReportError(const std::string& message) {
    std::fprintf(stderr, "Ventle: %s\n", message.c_str());
}

int ShowWindow(const Program& program, int argc, char** argv, Window window,
               const std::u16string& riskCheckFile = {}, const StartWarning& warning = {}) {
    // An ignored signal stays ignored in the programs a window starts (a
    // browser, a file manager): they get SIGPIPE back as they expect it.
    std::signal(SIGPIPE, SIG_DFL);
    if (program.windows)
        return program.windows(argc, argv, window, riskCheckFile, warning);
    ReportError("this program opens no window; Ventle does (see --help)");
    return SiteCommands::UsageStatus;
}

int InteractiveStart(const Program& program, int argc, char** argv,
                     const StartWarning& warning = {}) {
    const bool mainWindow = ReadSettingNumber(Keys::NoShowMenuStartUp) == 1;
    return ShowWindow(program, argc, argv, mainWindow ? Window::Main : Window::Menu, {}, warning);
}

// A page with hidden decoys holds the style block that hides them; a
// Content-Security-Policy that allows no inline style must allow its hash.
// The page itself may be what standard output carries.
void TellStyleBlockHash(const std::u16string& destination) {
    std::fprintf(destination == u"-" ? stderr : stdout,
                 "Ventle: the page's style block needs style-src %s under a "
                 "Content-Security-Policy\n",
                 HiddenDecoys::StyleBlockHashSource().c_str());
}

void RunProcessor(Switch batchSwitch, const BatchArguments& a, const BatchOptions& options) {
    switch (batchSwitch) {
    case Switch::EncodeAddresses:
    case Switch::OcrEncodeAddresses: {
        TerminalProgress progress(TerminalProgress::Unit::Addresses);
        if (EncodeMailAddressesInFile(a.Source, a.Destination, options, progress.Callback()))
            TellStyleBlockHash(a.Destination);
        break;
    }
    case Switch::EncodePage:
    case Switch::OcrEncodePage: {
        // As in a folder run, a page with nothing left to protect stays as
        // it is, so that a run over its own output changes nothing.
        if (a.Source != u"-") {
            const BatchFiles::Paths paths = BatchFiles::Resolve(a.Source, a.Destination);
            if (LeftAsItIsByPageEncoding(ReachableAddressesOfPage(paths.Source),
                                         options.customStringsFile)) {
                BatchFiles::CopyOver(paths);
                break;
            }
        }
        if (HasHiddenDecoys(options.encodeType)) {
            TerminalProgress progress(TerminalProgress::Unit::Addresses);
            if (EncodePageFileWithDecoys(a.Source, a.Destination, options, progress.Callback()))
                TellStyleBlockHash(a.Destination);
            break;
        }
        TerminalProgress progress(TerminalProgress::Unit::Bytes);
        EncodePageFile(a.Source, a.Destination, options, progress.Callback());
        break;
    }
    default: {
        TerminalProgress progress(TerminalProgress::Unit::Characters);
        RemoveMailtoLinksInFile(a.Source, a.Destination, options, progress.Callback());
        break;
    }
    }
}

// "/B --quit": the running agent is asked to end, saving its settings.
int StopAgent() {
    if (Desktop::Current().StopAgent())
        return 0;
    std::fputs("Ventle: no clipboard agent is running (or it did not end).\n", stderr);
    return 1;
}

// A destination "-" that fails is standard output failing, unless the source
// is standard input too, whose errors name "-" as well.
bool IsOutputError(const FileError& error, const BatchArguments& arguments) {
    return error.Path() == u"-" && arguments.Destination == u"-" && arguments.Source != u"-";
}

// Runs the processor; the exit status, after an error reported with the file
// it concerns: 1, or 2 when standard output failed. Only the failures of the
// files and the code page, and a page too large for memory, are reported:
// anything else is a fault of the program and ends it as such.
int RunBatch(Switch batchSwitch, const BatchArguments& arguments, const BatchOptions& options) {
    // The errors that do not name a file of their own concern the source.
    const auto source = [&] {
        return Utf::ToUtf8(BatchFiles::Resolve(arguments.Source, arguments.Destination).Source);
    };
    try {
        RunProcessor(batchSwitch, arguments, options);
        return 0;
    } catch (const FileError& error) {
        if (IsOutputError(error, arguments)) {
            ReportError("standard output: " + error.Description());
            return SiteCommands::UsageStatus;
        }
        ReportError(error.what());
    } catch (const CodePage::Error& error) {
        ReportError(source() + ": " + error.what());
    } catch (const std::bad_alloc&) {
        ReportError(source() + ": not enough memory");
    }
    return 1;
}

std::string NameOf(Switch batchSwitch) {
    for (const auto& entry : SwitchNames)
        if (entry.value == batchSwitch)
            return Utf::ToUtf8(entry.name);
    return {};
}

// Throws FileError when the source is named but cannot be read.
void RequireSource(const BatchArguments& arguments) {
    const std::u16string& source = arguments.Source;
    if (!source.empty() && source != u"-" && !SiteCommands::IsFolder(source))
        BatchFiles::RequireReadable(mPath::ResolvePath(source, mPath::CurrentFolder()));
}

int IncompleteCommand(Switch batchSwitch) {
    return SiteCommands::UsageError(NameOf(batchSwitch) + " needs a source and a destination");
}

// A processor switch without its source or destination would do nothing and
// look done. A source given but not there is the first fault to tell (a
// FileError); without it the command line is incomplete.
int MissingFiles(Switch batchSwitch, const BatchArguments& arguments) {
    RequireSource(arguments);
    return IncompleteCommand(batchSwitch);
}

bool IsRemoval(Switch batchSwitch) {
    return batchSwitch == Switch::RemoveMailto || batchSwitch == Switch::OcrRemoveMailto;
}

// "/RM" and "/ORM" go on to the interactive start whatever they did, so a
// source they cannot work on is told over the window too, lest the window
// look like the end of a removal that was done.
std::optional<StartWarning> NothingToRemoveFrom(Switch batchSwitch,
                                                const BatchArguments& arguments) {
    try {
        RequireSource(arguments);
    } catch (const FileError& error) {
        ReportError(error.what());
        return StartWarning{GetText(813) + u"\r\n" + Utf::FromUtf8(error.what()), 1};
    }
    if (!arguments.Source.empty() && !arguments.Destination.empty())
        return std::nullopt;
    return StartWarning{GetText(814), IncompleteCommand(batchSwitch)};
}

// A batch switch: a folder run ends the process with its status; a single
// file's run goes on as its switch says.
int BatchStart(const Program& program, int argc, char** argv, Switch batchSwitch,
               const std::vector<std::u16string>& args) {
    // An interrupted run leaves no half-written file beside its destination.
    AtomicFile::RemoveTemporaryFilesOnSignals();
    SiteCommands::Extracted extracted = SiteCommands::Extract(batchSwitch, args);
    if (!extracted.error.empty())
        return SiteCommands::UsageError(extracted.error);
    const BatchArguments arguments = ParseBatchArguments(batchSwitch, extracted.rest);
    const bool thenInteractive = program.windows && IsRemoval(batchSwitch);
    if (thenInteractive)
        if (const auto warning = NothingToRemoveFrom(batchSwitch, arguments))
            return InteractiveStart(program, argc, argv, *warning);
    if (!arguments.Source.empty()) {
        const std::string error =
            SiteCommands::UseProjectFile(extracted, batchSwitch, arguments.Source);
        if (!error.empty())
            return SiteCommands::UsageError(error);
    }
    BatchOptions options;
    try {
        if (arguments.Source.empty() || arguments.Destination.empty())
            return MissingFiles(batchSwitch, arguments);
        options = SiteCommands::OptionsOf(batchSwitch, arguments, extracted);
    } catch (const FileError& error) {
        ReportError(error.what());
        return 1;
    }
    if (SiteCommands::IsFolder(arguments.Source))
        return SiteCommands::RunFolder(batchSwitch, arguments, extracted, options);
    if (const int status = RunBatch(batchSwitch, arguments, options))
        return status;
    return thenInteractive ? InteractiveStart(program, argc, argv) : 0;
}

std::vector<std::u16string> WordsOf(int argc, char** argv) {
    std::vector<std::u16string> words;
    for (int i = 1; i < argc; ++i)
        words.push_back(mPath::FromNative(argv[i]));
    return words;
}

struct Located {
    Switch which = Switch::None;
    // The words without the switch, options before it included.
    std::vector<std::u16string> args;
};

// The switch may follow options, each with its value; a word that is neither
// ends the search, so a page's path is never searched for a switch.
Located LocateSwitch(const std::vector<std::u16string>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Switch which = SwitchOf(words[i]);
        if (which != Switch::None) {
            std::vector<std::u16string> args = words;
            args.erase(args.begin() + static_cast<long>(i));
            return {which, std::move(args)};
        }
        const SiteCommands::OptionKind kind = SiteCommands::KindOf(words[i]);
        if (kind == SiteCommands::OptionKind::None)
            break;
        if (kind == SiteCommands::OptionKind::WithValue)
            ++i;
    }
    return {Switch::None, words};
}

std::u16string Joined(const std::vector<std::u16string>& words) {
    std::u16string line;
    for (const auto& word : words)
        line += (line.empty() ? u"" : u" ") + word;
    return line;
}

} // namespace

std::u16string NextToken(const std::u16string& text, std::u16string& rest) {
    if (text.empty())
        return {};
    std::u16string source = text; // rest may be text itself
    if (source[0] == u'"') {
        const size_t q = source.find(u'"', 1);
        if (q == std::u16string::npos) {
            rest = source.substr(1);
            return {};
        }
        rest = q + 1 >= source.size() ? u"" : source.substr(q + 2);
        return source.substr(1, q - 1);
    }
    const size_t b = source.find(u' ');
    if (b == std::u16string::npos || b == source.size() - 1) {
        rest.clear();
        return source;
    }
    rest = source.substr(b + 1);
    return source.substr(0, b);
}

std::u16string StripQuotes(const std::u16string& text) {
    std::u16string result = text;
    if (!result.empty() && result.front() == u'"')
        result.erase(0, 1);
    if (!result.empty() && result.back() == u'"')
        result.pop_back();
    return result;
}

Switch SwitchOf(std::u16string_view firstWord) {
    for (const auto& entry : SwitchNames)
        if (entry.name == firstWord)
            return entry.value;
    return Switch::None;
}

BatchArguments ParseBatchArguments(Switch batchSwitch, const std::vector<std::u16string>& args) {
    BatchArguments arguments;
    std::u16string* const files[] = {&arguments.Source, &arguments.Destination};
    std::size_t filesTaken = 0;
    const std::u16string_view accepted = AcceptedOptions(batchSwitch);
    bool optionsEnded = false;
    for (auto next = args.begin(); next != args.end(); ++next) {
        const std::u16string& word = *next;
        if (!optionsEnded && word == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && word.size() == 2 && word[0] == u'-' &&
                   std::u16string_view(u"SCT").find(word[1]) != std::u16string_view::npos) {
            const std::u16string value = next + 1 == args.end() ? u"" : *++next;
            if (accepted.find(word[1]) != accepted.npos)
                *OptionValue(arguments, word[1]) = value;
        } else if (filesTaken < std::size(files)) {
            *files[filesTaken++] = word;
        }
    }
    return arguments;
}

std::string VersionText() {
    char text[64];
    std::snprintf(text, sizeof text, "%s %d.%02d (Build: %d)", Version::ProductName, Version::Major,
                  Version::Minor, Version::Revision);
    return text;
}

std::string UsageText(bool japanese) {
    std::u16string usage;
    for (int id = FirstUsageText; id <= LastUsageText; ++id)
        usage += (id == FirstUsageText ? u"" : u"\r\n") + GetTextIn(id, japanese) + u"\r\n";
    // The table's line breaks are CR LF; a terminal's and a man page's are LF.
    std::string text = Utf::ToUtf8(usage);
    std::erase(text, '\r');
    return text;
}

namespace {

int Start(const Program& program, int argc, char** argv) {
    UseSettingsFile(program.settingsName.empty()
                        ? SettingsFilePath()
                        : SettingsFilePath(mPath::AppFolder(), program.settingsName));
    SetIsJapanese(StartsInJapanese());

    std::vector<std::u16string> words = WordsOf(argc, argv);
    if (words.empty())
        return InteractiveStart(program, argc, argv);

    const auto [first, args] = LocateSwitch(words);
    switch (first) {
    case Switch::Help:
        PrintText(UsageText(IsJapanese()));
        return 0;
    case Switch::Version:
        std::printf("%s\n", VersionText().c_str());
        return 0;
    case Switch::Agent:
        if (std::find(args.begin(), args.end(), u"--quit") != args.end())
            return StopAgent();
        if (!program.windows)
            return ShowWindow(program, argc, argv, Window::Agent);
        return Desktop::Current().TakeAgentLock() ? ShowWindow(program, argc, argv, Window::Agent)
                                                  : 0;
    case Switch::Check:
        return SiteCommands::Check(args);
    case Switch::EncodeAddresses:
    case Switch::OcrEncodeAddresses:
    case Switch::EncodePage:
    case Switch::OcrEncodePage:
    case Switch::RemoveMailto:
    case Switch::OcrRemoveMailto:
        return BatchStart(program, argc, argv, first, args);
    case Switch::None:
        break;
    }
    // Without a switch the words are a page's path; "--" before it lets the
    // path begin with "-".
    const bool optionsEnded = words.front() == u"--";
    if (!optionsEnded && SiteCommands::LooksLikeOption(words.front()))
        return SiteCommands::OptionWithoutSwitch(words.front());
    const std::u16string path =
        StripQuotes(Joined({words.begin() + (optionsEnded ? 1 : 0), words.end()}));
    if (mPath::FileExists(path))
        return ShowWindow(program, argc, argv, Window::RiskCheck, path);
    return InteractiveStart(program, argc, argv);
}

} // namespace

Switch SwitchOfCommandLine(int argc, char** argv) {
    return LocateSwitch(WordsOf(argc, argv)).which;
}

int OutputChecked(int status, bool closeOutput) {
    // A failed flush says why; a write that failed before, discarding what
    // it held, leaves only the stream's error mark, and the reason when it
    // was kept.
    const bool flushed = std::fflush(stdout) == 0;
    int error = flushed ? (failedWrite ? failedWrite : EIO) : errno;
    bool failed = !flushed || std::ferror(stdout) != 0;
    if (!failed && closeOutput && std::fclose(stdout) != 0) {
        failed = true;
        error = errno;
    }
    if (!failed)
        return status;
    static bool told = false;
    if (!told)
        ReportError(std::string("standard output: ") + std::strerror(error));
    told = true;
    return SiteCommands::UsageStatus;
}

int Main(int argc, char** argv, const Program& program) {
    // A reader that went away is a failed write to tell, not a silent end
    // (windows take the signal back: ShowWindow).
    std::signal(SIGPIPE, SIG_IGN);
    ScopedDesktop installed(program.desktop);
    return OutputChecked(Start(program, argc, argv), false);
}

} // namespace ModuleMain
