#pragma once

#include "core/startup/ModuleMain.h"

#include <string>

class QWidget;

// The window layer's side of start-up: creates the application, shows the
// window start-up asks for and runs the event loop until the last window closes.
namespace WindowStart {

int Run(int argc, char** argv, ModuleMain::Window window, const std::u16string& riskCheckFile);

// The first window of an interactive start, deleted when it closes; null for
// a process that has no window of this layer (the agent).
QWidget* CreateStartWindow(ModuleMain::Window window, const std::u16string& riskCheckFile);

} // namespace WindowStart
