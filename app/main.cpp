#include "agent/AgentStart.h"
#include "core/startup/ModuleMain.h"
#include "ui/main/WindowStart.h"

namespace {

// The agent has its own start; every other process starts a window.
int Start(int argc, char** argv, ModuleMain::Window window, const std::u16string& riskCheckFile) {
    if (window == ModuleMain::Window::Agent)
        return AgentStart::Run(argc, argv);
    return WindowStart::Run(argc, argv, window, riskCheckFile);
}

} // namespace

int main(int argc, char** argv) {
    ModuleMain::SetWindowHandler(Start);
    return ModuleMain::OutputChecked(ModuleMain::Main(argc, argv), true);
}
