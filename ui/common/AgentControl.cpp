#include "ui/common/AgentControl.h"

#include "core/desktop/Desktop.h"
#include "ui/common/WindowLook.h"

#include <QElapsedTimer>
#include <QThread>

namespace AgentControl {

namespace {
constexpr int StartWaitMilliseconds = 5000;
}

QString MenuText(Desktop& desktop) {
    return WindowLook::Text(desktop.AgentRunning() ? 234 : 233);
}

QString EntryText(Desktop& desktop) {
    return WindowLook::Text(desktop.AgentRunning() ? 322 : 321);
}

QString StartOrStop(Desktop& desktop) {
    if (desktop.AgentRunning())
        return desktop.StopAgent() ? QString() : WindowLook::Text(236);
    if (!desktop.StartAgent())
        return WindowLook::Text(235);
    // The agent starts detached; it runs once it holds its lock, and one that
    // ends at once (no display) is reported.
    QElapsedTimer waited;
    waited.start();
    while (!desktop.AgentRunning()) {
        if (waited.elapsed() > StartWaitMilliseconds)
            return WindowLook::Text(235);
        desktop.PumpEvents();
        QThread::msleep(50);
    }
    return {};
}

} // namespace AgentControl
