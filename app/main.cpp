#include "agent/AgentStart.h"
#include "core/desktop/XdgDesktop.h"
#include "core/startup/ModuleMain.h"
#include "ui/main/WindowStart.h"

namespace {

// The agent has its own start; every other process starts a window.
int OpenWindow(int argc, char** argv, ModuleMain::Window window,
               const std::u16string& riskCheckFile, const ModuleMain::StartWarning& warning) {
    if (window == ModuleMain::Window::Agent)
        return AgentStart::Run(argc, argv);
    return WindowStart::Run(argc, argv, window, riskCheckFile, warning);
}

} // namespace

// Ventle, the desktop program: the start-up asks the desktop without a display
// until a window installs the Qt one.
int main(int argc, char** argv) {
    XdgDesktop desktop;
    return ModuleMain::OutputChecked(
        ModuleMain::Main(argc, argv,
                         {.desktop = desktop, .windows = OpenWindow, .settingsName = {}}),
        true);
}
