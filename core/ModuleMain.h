#pragma once

#include <string>

namespace ModuleMain {

// The windows the start-up can ask the window layer to show.
enum class Window {
    Agent,     // "/B": the clipboard agent
    RiskCheck, // a file path on the command line: the risk checker on that file
    Main,      // the interactive start with "NoShowMenu" = 1
    Menu,      // the interactive start otherwise: the task selection dialog
};

// Installed by the window layer before Main runs; runs the window's event loop
// and returns the process's exit status. riskCheckFile is set for RiskCheck only.
using WindowHandler = int (*)(int argc, char** argv, Window window,
                              const std::u16string& riskCheckFile);
void SetWindowHandler(WindowHandler handler);

// The entry point of Ventle: decides from the command line what this process is.
int Main(int argc, char** argv);

} // namespace ModuleMain
