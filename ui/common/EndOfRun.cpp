#include "ui/common/EndOfRun.h"

#include <QApplication>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace EndOfRun {

namespace {

constexpr int EndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler only writes the signal's number into this pipe; the event loop
// reads it and does the work a handler may not do.
int signalPipe[2] = {-1, -1};

extern "C" void NoteSignal(int signal) {
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
}

void ReadSignal() {
    unsigned char number = 0;
    if (::read(signalPipe[0], &number, 1) == 1)
        CloseEverything(128 + number);
}

struct Saver {
    QPointer<QObject> window;
    std::function<void()> save;
};

std::vector<Saver>& Savers() {
    static std::vector<Saver> savers;
    return savers;
}

} // namespace

void SaveOnEnd(QObject* window, std::function<void()> save) {
    std::erase_if(Savers(), [](const Saver& saver) { return saver.window.isNull(); });
    Savers().push_back({window, std::move(save)});
}

void CatchSignals() {
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : EndingSignals)
        ::sigaction(signal, &action, nullptr);
}

void Watch() {
    if (signalPipe[0] >= 0) {
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, qApp, ReadSignal);
    }
    // The session manager asks once before it ends the session.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp,
                     [](QSessionManager&) { CloseEverything(0); });
}

void CloseEverything(int exitStatus) {
    for (const Saver& saver : Savers())
        if (!saver.window.isNull())
            saver.save();
    // The end is asked for first, so that no question a window asks as it
    // closes can hold it up: a dialog opened from now on returns at once.
    QCoreApplication::exit(exitStatus);
    QApplication::closeAllWindows();
}

void DeleteWindows() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (!window->parentWidget() && window->windowType() != Qt::ToolTip &&
            window->windowType() != Qt::Popup)
            windows.append(window);
    // One window's destructor may delete another.
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
}

} // namespace EndOfRun
