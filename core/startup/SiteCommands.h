#pragma once

#include "core/batch/BatchOptions.h"
#include "core/batch/SiteFiles.h"
#include "core/startup/ModuleMain.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The command line of folder runs, of the output-form options and of the
// check mode, beside the batch switches of ModuleMain.
namespace SiteCommands {

// Exit status of a command line that cannot be run as written.
inline constexpr int UsageStatus = 2;

struct Extracted {
    // The words left for the switch's own parsing.
    std::vector<std::u16string> rest;
    SiteFiles::Selection selection;
    unsigned jobs = 0;
    bool noWait = false;                    // "--no-wait"
    std::optional<int> encodeType;          // "--encode-type"
    std::optional<int> hexCode;             // "--hex-code"
    std::optional<std::u16string> settings; // "--settings"
    std::optional<std::uint64_t> seed;      // "--seed"
    // Set when the words are no valid command line.
    std::string error;
};

// Takes the options of folder runs and of the output form out of a batch
// switch's words, wherever they stand.
Extracted Extract(ModuleMain::Switch batchSwitch, const std::vector<std::u16string>& args);

// Fills the output form and the seed the command line left open from the
// project file (ProjectFile) of the source; an error message for a value
// there that is no valid one, or a project file that cannot be read.
std::string UseProjectFile(Extracted& extracted, ModuleMain::Switch batchSwitch,
                           const std::u16string& source);

// The options of a batch run: those of the settings ("--settings" points the
// program's settings at its file), then those of the command line. Throws
// FileError when the settings file cannot be read.
BatchOptions OptionsOf(ModuleMain::Switch batchSwitch, const ModuleMain::BatchArguments& arguments,
                       const Extracted& extracted);

// Whether the path names a folder.
bool IsFolder(const std::u16string& path);

// The switch's processor over a folder; the exit status (1 after any failure).
int RunFolder(ModuleMain::Switch batchSwitch, const ModuleMain::BatchArguments& arguments,
              const Extracted& extracted, const BatchOptions& options);

// "--check [--format text|json] [selection options] PATH...": the exit status.
int Check(const std::vector<std::u16string>& args);

// The options of every switch, as the start-up meets them before the switch.
enum class OptionKind {
    None,      // no option of any switch
    Flag,      // "--hidden"
    WithValue, // "-j N": the next word is its value
};
OptionKind KindOf(std::u16string_view word);

// Written as an option: "-x" or "--xyz" ("-" alone names standard input or
// output, and "--" ends the options).
bool LooksLikeOption(std::u16string_view word);

// The usage error of an option before no switch: unknown, or of no use alone.
int OptionWithoutSwitch(const std::u16string& word);

// Writes "Ventle: <message>" and the hint to the usage on stderr.
int UsageError(const std::string& message);

} // namespace SiteCommands
