#include "agent/AgentStart.h"

#include "agent/FrmAgent.h"
#include "ui/common/QtDesktop.h"
#include "ui/main/EndOfRun.h"
#include "ui/main/WindowStart.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

namespace AgentStart {

namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// On Wayland an unfocused program does not see the clipboard change, so the
// agent talks to XWayland where it can, unless the user chose a platform.
void ChoosePlatform() {
    if (!Set("QT_QPA_PLATFORM") && Set("WAYLAND_DISPLAY") && Set("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

} // namespace

int Run(int argc, char** argv) {
    ChoosePlatform();
    if (!WindowStart::DisplayAvailable()) {
        std::fputs("Ventle: the clipboard agent needs a display"
                   " (DISPLAY or WAYLAND_DISPLAY is not set).\n",
                   stderr);
        return 1;
    }
    EndOfRun::CatchSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ventlecraft"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/ventle.png")));
    // The agent has no window to close: only its menu, a signal or the
    // session ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    QtDesktop desktop;
    ScopedDesktop installed(desktop);
    EndOfRun::Watch();
    FrmAgent agent(desktop);
    return app.exec();
}

} // namespace AgentStart
