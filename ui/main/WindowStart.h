#pragma once

#include "core/startup/ModuleMain.h"

#include <string>

class QWidget;

// The window layer's side of start-up: creates the application, shows the
// window start-up asks for and runs the event loop until the last window closes.
namespace WindowStart {

int Run(int argc, char** argv, ModuleMain::Window window, const std::u16string& riskCheckFile,
        const ModuleMain::StartWarning& warning);

// The first window of an interactive start, deleted when it closes; null for
// a process that has no window of this layer (the agent).
QWidget* CreateStartWindow(ModuleMain::Window window, const std::u16string& riskCheckFile);

// The first window made and shown, with the warning (when there is one) in a
// message box over it once the event loop runs.
QWidget* OpenStartWindow(ModuleMain::Window window, const std::u16string& riskCheckFile,
                         const std::u16string& warning);

} // namespace WindowStart
