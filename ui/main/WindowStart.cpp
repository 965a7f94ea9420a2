#include "ui/main/WindowStart.h"

#include "ui/common/FileDropEdit.h"
#include "ui/common/QtDesktop.h"
#include "ui/common/QtText.h"
#include "ui/common/WindowLook.h"
#include "ui/dialogs/FrmMenu.h"
#include "ui/main/EndOfRun.h"
#include "ui/main/FrmMain.h"
#include "ui/riskcheck/FrmRiskCheck.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace WindowStart {

namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// "/RM" and "/ORM" have done their work before the window is opened.
bool AfterBatchWork(int argc, char** argv) {
    return argc > 1 && (std::strcmp(argv[1], "/RM") == 0 || std::strcmp(argv[1], "/ORM") == 0);
}

} // namespace

bool DisplayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || !*platform)
        return Set("DISPLAY") || Set("WAYLAND_DISPLAY");
    if (std::strncmp(platform, "xcb", 3) == 0)
        return Set("DISPLAY");
    if (std::strncmp(platform, "wayland", 7) == 0)
        return Set("WAYLAND_DISPLAY");
    return true; // offscreen, vnc, a framebuffer: they need no display server
}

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
    if (!DisplayAvailable()) {
        std::fputs("Ventle: no window could be opened: there is no display"
                   " (DISPLAY or WAYLAND_DISPLAY is not set).\n",
                   stderr);
        return AfterBatchWork(argc, argv) ? 0 : 1;
    }
    EndOfRun::CatchSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ventlecraft"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/ventle.png")));
    WindowLook::UseQtTexts();
    WindowLook::KeepWindowsOnScreen();
    QtDesktop desktop;
    ScopedDesktop installed(desktop);
    EndOfRun::Watch();
    QWidget* first = CreateStartWindow(window, riskCheckFile);
    if (!first)
        return 1;
    first->show();
    const int status = app.exec();
    EndOfRun::DeleteWindows();
    return status;
}

} // namespace WindowStart
