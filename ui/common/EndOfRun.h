#pragma once

#include <functional>

class QObject;

// An interactive run that is told to end (SIGTERM, SIGINT or SIGHUP, or the
// desktop session ending) closes its windows as a person would, so each one
// saves its settings and deletes its preview files; after a signal the
// process then ends with 128 + the signal.
namespace EndOfRun {

// Catches the signals from now on. Safe before the application exists: a
// signal that comes early is acted on once Watch has run.
void CatchSignals();

// Acts on the caught signals and on the end of the desktop session; needs the
// application.
void Watch();

// Closes every window and ends the event loop with this status; before any
// window is asked to close, every window's end-of-run save has run.
void CloseEverything(int exitStatus);

// What window saves when the run is told to end, before the windows close:
// a window under a dialog that refuses to close is never asked itself.
// Dropped with the window.
void SaveOnEnd(QObject* window, std::function<void()> save);

// Deletes the windows still there once the event loop has ended: one whose
// close was refused or cut short still deletes its temporary files.
void DeleteWindows();

} // namespace EndOfRun
