#include "core/desktop/XdgDesktop.h"
#include "core/startup/ModuleMain.h"

// ventle, the command-line program: every batch switch, the folder runs and
// the check as Ventle runs them, with the same settings file, and no windows,
// so that it links nothing of Qt.
int main(int argc, char** argv) {
    XdgDesktop desktop;
    return ModuleMain::OutputChecked(
        ModuleMain::Main(argc, argv,
                         {.desktop = desktop, .windows = nullptr, .settingsName = u"Ventle"}),
        true);
}
