#include "agent/AgentStart.h"

#include "agent/AgentDesktop.h"
#include "agent/FrmAgent.h"
#include "ui/common/QtSession.h"

#include <cstdio>
#include <cstdlib>

namespace AgentStart {

namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// On Wayland an unfocused program does not see the clipboard change, so the
// agent talks to XWayland where it can, unless the user chose a platform;
// the compositor's own clipboard it watches through data-control
// (AgentDesktop).
void ChoosePlatform() {
    if (!Set("QT_QPA_PLATFORM") && Set("WAYLAND_DISPLAY") && Set("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

} // namespace

int Run(int argc, char** argv) {
    ChoosePlatform();
    if (!QtSession::DisplayAvailable()) {
        std::fputs("Ventle: the clipboard agent needs a display"
                   " (DISPLAY or WAYLAND_DISPLAY is not set).\n",
                   stderr);
        return 1;
    }
    QtSession session(argc, argv);
    // The agent has no window to close: only its menu, a signal or the
    // session ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    AgentDesktop desktop;
    ScopedDesktop installed(desktop);
    FrmAgent agent(desktop);
    return session.Run();
}

} // namespace AgentStart
