#include "ui/common/QtSession.h"

#include "ui/common/EndOfRun.h"
#include "ui/common/WindowLook.h"

#include <QIcon>
#include <cstdlib>
#include <cstring>

namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

QtSession::SignalsCaught::SignalsCaught() {
    EndOfRun::CatchSignals();
}

QtSession::QtSession(int& argc, char** argv) : app_(argc, argv), installed_(desktop_) {
    QApplication::setApplicationName(QStringLiteral("Ventlecraft"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/ventle.png")));
    WindowLook::UseQtTexts();
    WindowLook::KeepWindowsOnScreen();
    EndOfRun::Watch();
}

QtSession::~QtSession() {
    // A window whose close was refused or cut short still deletes its
    // temporary files.
    EndOfRun::DeleteWindows();
}

int QtSession::Run() {
    return QApplication::exec();
}

bool QtSession::DisplayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || !*platform)
        return Set("DISPLAY") || Set("WAYLAND_DISPLAY");
    if (std::strncmp(platform, "xcb", 3) == 0)
        return Set("DISPLAY");
    if (std::strncmp(platform, "wayland", 7) == 0)
        return Set("WAYLAND_DISPLAY");
    return true; // offscreen, vnc, a framebuffer: they need no display server
}
