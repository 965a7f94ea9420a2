#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Desktop;

namespace ModuleMain {

// The windows the start-up can ask the window layer to show.
enum class Window {
    Agent,     // "/B": the clipboard agent
    RiskCheck, // a file path on the command line: the risk checker on that file
    Main,      // the interactive start with "NoShowMenu" = 1
    Menu,      // the interactive start otherwise: the task selection dialog
};

// What an interactive start tells over its first window: why "/RM" or "/ORM"
// removed nothing. The message is on stderr already; status is the exit
// status when no window can be shown. An empty text tells nothing.
struct StartWarning {
    std::u16string text;
    int status = 0;
};

// How a program opens the window the start-up asks for: runs the window's
// event loop and returns the process's exit status. riskCheckFile is set for
// RiskCheck only.
using WindowOpener =
    std::function<int(int argc, char** argv, Window window, const std::u16string& riskCheckFile,
                      const StartWarning& warning)>;

// What a program's entry point hands the start-up.
struct Program {
    // The desktop the program asks until a window installs its own: the
    // agent's lock, stopping the agent, what the batch runs ask.
    Desktop& desktop;
    // Empty for a program without windows: a start that asks for one is a
    // usage error there, and "/RM" and "/ORM" end after their work.
    WindowOpener windows;
    // The name its settings file takes beside it; empty: the executable's.
    std::u16string settingsName;
};

// The entry point of Ventle: decides from the command line what this process is.
// The batch switches run without a window and end; a file error ends them with
// "Ventle: <file>: <description>" on stderr and exit status 1. Options may
// stand before the switch as well as after it; an unknown option is a usage
// error (exit status 2), and "--" ends the options. For "/B" the start-up
// holds the agent's single-instance lock for the life of the process.
// Standard output is checked as OutputChecked does, without closing it.
int Main(int argc, char** argv, const Program& program);

// The exit status once what was written to standard output has reached it:
// flushed, and closed when closeOutput is set (the process's last step). A
// write or close that failed makes it 2, with "Ventle: standard output:
// <reason>" on stderr, whatever the command did besides.
int OutputChecked(int status, bool closeOutput);

// The next argument of a command line the program builds itself; rest receives
// what follows it. A quoted argument loses its quotes.
std::u16string NextToken(const std::u16string& text, std::u16string& rest);

// The text without one leading and one trailing double quote.
std::u16string StripQuotes(const std::u16string& text);

// What the first word of the command line asks for.
enum class Switch {
    None, // no switch: the words are a file path for the risk checker
    Agent,
    EncodeAddresses,    // "/E"
    OcrEncodeAddresses, // "/OE"
    EncodePage,         // "/FE"
    OcrEncodePage,      // "/OFE"
    RemoveMailto,       // "/RM"
    OcrRemoveMailto,    // "/ORM"
    Help,               // "--help"
    Version,            // "--version"
    Check,              // "--check": the check mode
};

// Compared exactly, letter case included.
Switch SwitchOf(std::u16string_view firstWord);
// The switch of a whole command line, found after the options before it as
// the start-up finds it.
Switch SwitchOfCommandLine(int argc, char** argv);

// The arguments of a processor switch. An option that is missing, or given
// without a value, leaves its value empty.
struct BatchArguments {
    std::u16string Source;
    std::u16string Destination;
    std::u16string SettingsFile;      // "-S"
    std::u16string DictionaryFile;    // "-C"
    std::u16string CustomStringsFile; // "-T"
};

// The first two words that are no option are the source and the destination;
// "-S", "-C" and "-T" may stand anywhere, each followed by its value, and are
// kept where the switch accepts them. A later repetition of an option wins,
// any other word is passed over. After "--" every word is a file.
BatchArguments ParseBatchArguments(Switch batchSwitch, const std::vector<std::u16string>& args);

// The usage of every switch and option, in Japanese or English.
std::string UsageText(bool japanese);
// "Ventlecraft Pro 3.04 (Build: 309)", as "--version" prints it.
std::string VersionText();

} // namespace ModuleMain
