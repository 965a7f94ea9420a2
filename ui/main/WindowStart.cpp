#include "ui/main/WindowStart.h"

#include "ui/common/QtDesktop.h"
#include "ui/main/FrmMain.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>

namespace WindowStart {

QWidget* CreateStartWindow(ModuleMain::Window window, const std::u16string& /*riskCheckFile*/) {
    if (window == ModuleMain::Window::Agent)
        return nullptr;
    // The risk checker and the task selection dialog open the main window
    // until they are part of the program.
    auto* main = new FrmMain;
    main->setAttribute(Qt::WA_DeleteOnClose);
    return main;
}

int Run(int argc, char** argv, ModuleMain::Window window, const std::u16string& riskCheckFile) {
    if (window == ModuleMain::Window::Agent) {
        std::fputs("Ventle: the clipboard agent is not available yet.\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ventlecraft"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/ventle.png")));
    QtDesktop desktop;
    ScopedDesktop installed(desktop);
    CreateStartWindow(window, riskCheckFile)->show();
    return app.exec();
}

} // namespace WindowStart
