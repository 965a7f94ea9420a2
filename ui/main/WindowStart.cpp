#include "ui/main/WindowStart.h"

#include "ui/common/FileDropEdit.h"
#include "ui/common/MsgBox.h"
#include "ui/common/QtSession.h"
#include "ui/common/QtText.h"
#include "ui/dialogs/FrmMenu.h"
#include "ui/main/FrmMain.h"
#include "ui/riskcheck/FrmRiskCheck.h"

#include <QTimer>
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

QWidget* OpenStartWindow(ModuleMain::Window window, const std::u16string& riskCheckFile,
                         const std::u16string& warning) {
    QWidget* first = CreateStartWindow(window, riskCheckFile);
    if (!first)
        return nullptr;
    first->show();
    if (!warning.empty())
        QTimer::singleShot(0, first, [first, text = QtText::ToEdit(warning)] {
            MsgBox::Show(first, text, QMessageBox::Warning);
        });
    return first;
}

int Run(int argc, char** argv, ModuleMain::Window window, const std::u16string& riskCheckFile,
        const ModuleMain::StartWarning& warning) {
    if (!QtSession::DisplayAvailable()) {
        // A warned start has told its reason on stderr already.
        if (!warning.text.empty())
            return warning.status;
        std::fputs("Ventle: no window could be opened: there is no display"
                   " (DISPLAY or WAYLAND_DISPLAY is not set).\n",
                   stderr);
        return AfterBatchWork(argc, argv) ? 0 : 1;
    }
    QtSession session(argc, argv);
    if (!OpenStartWindow(window, riskCheckFile, warning.text))
        return 1;
    return session.Run();
}

} // namespace WindowStart
