#pragma once

#include "core/ModuleMain.h"

#include <string>

// The window layer's side of start-up: creates the application, shows the
// window start-up asks for and runs the event loop until the last window closes.
namespace WindowStart {

int Run(int argc, char** argv, ModuleMain::Window window, const std::u16string& riskCheckFile);

} // namespace WindowStart
