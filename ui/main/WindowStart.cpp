#include "ui/main/WindowStart.h"

#include "ui/common/FileDropEdit.h"
#include "ui/common/QtSession.h"
#include "ui/common/QtText.h"
#include "ui/dialogs/FrmMenu.h"
#include "ui/main/FrmMain.h"
#include "ui/riskcheck/FrmRiskCheck.h"

#include <cstdio>

namespace WindowStart {

namespace {

// "/RM" and "/ORM" have done their work before the window is opened.
bool AfterBatchWork(int argc, char** argv) {
    const ModuleMain::Switch batchSwitch = ModuleMain::SwitchOfCommandLine(argc, argv);
    return batchSwitch == ModuleMain::Switch::RemoveMailto ||
           batchSwitch == ModuleMain::Switch::OcrRemoveMailto;
}

} // namespace

QWidget* CreateStartWindow(ModuleMain::Window window, const std::u16string& riskCheckFile) {
    if (window == ModuleMain::Window::Agent)
        return nullptr;
    if (window == ModuleMain::Window::RiskCheck) {
        // Ownerless, so it has a taskbar entry of its own.
        auto* checker = new FrmRiskCheck;
        checker->setAttribute(Qt::WA_DeleteOnClose);
        checker->TxtFileName->setText(QtText::ToQ(riskCheckFile));
        return checker;
    }
    QWidget* first =
        window == ModuleMain::Window::Menu ? static_cast<QWidget*>(new FrmMenu) : new FrmMain;
    first->setAttribute(Qt::WA_DeleteOnClose);
    return first;
}

int Run(int argc, char** argv, ModuleMain::Window window, const std::u16string& riskCheckFile) {
    if (!QtSession::DisplayAvailable()) {
        std::fputs("Ventle: no window could be opened: there is no display"
                   " (DISPLAY or WAYLAND_DISPLAY is not set).\n",
                   stderr);
        return AfterBatchWork(argc, argv) ? 0 : 1;
    }
    QtSession session(argc, argv);
    QWidget* first = CreateStartWindow(window, riskCheckFile);
    if (!first)
        return 1;
    first->show();
    return session.Run();
}

} // namespace WindowStart
