#pragma once

#include "ui/common/QtDesktop.h"

#include <QApplication>

// What every process with windows sets up before its first one and keeps to
// its end: the signals and the session's end that close the windows as a
// person would, the application with its name and icon, Qt's own texts in the
// program's language, windows kept on the screen, and the Qt desktop as the
// one the program asks. The windows of the process are made once it exists.
class QtSession {
public:
    // argc lives as long as the session, as QApplication requires.
    QtSession(int& argc, char** argv);
    ~QtSession();
    QtSession(const QtSession&) = delete;
    QtSession& operator=(const QtSession&) = delete;

    QtDesktop& Desktop() { return desktop_; }
    // The event loop until the process is to end; its exit status.
    int Run();

    // Whether the platform Qt will use finds its display: Qt ends the process
    // when it does not, so a start asks first.
    static bool DisplayAvailable();

private:
    // Caught before the application exists: a signal that comes early is
    // acted on once the session is set up.
    struct SignalsCaught {
        SignalsCaught();
    };

    SignalsCaught signals_;
    QApplication app_;
    QtDesktop desktop_;
    ScopedDesktop installed_;
};
