#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the program asks of the desktop it runs on, in one place. The core
// asks through this interface without knowing Qt; the window layer installs
// the Qt implementation before its first window, and tests install a fake.
// Until one is installed the program sees what a command line without a
// display has (XdgDesktop): no message font, no events to pump, nothing that
// opens documents, no clipboard, no tray; but the agent's lock, the autostart
// entry and the start of an agent work there as well.
class Desktop {
public:
    virtual ~Desktop() = default;

    // The family of the desktop's general font, the one its message boxes
    // use; empty when unknown.
    virtual std::u16string SystemMessageFont() = 0;
    // Handles the window events that arrived while the program waits for
    // something (a started program), so its windows stay usable.
    virtual void PumpEvents() = 0;
    // Opens a document path or an address ("https:", "mailto:") in the
    // program the desktop associates with it; false when nothing took it.
    virtual bool OpenDocument(const std::u16string& pathOrUrl) = 0;
    // The clipboard's text, or nothing when it holds no text. Line breaks are
    // CR LF here, whatever the clipboard carries.
    virtual std::optional<std::u16string> ClipboardText() = 0;
    // Puts the text on the clipboard; false when the clipboard did not take it.
    virtual bool SetClipboardText(const std::u16string& text) = 0;
    // Copies made in every program reach ClipboardText. False in a Wayland
    // session whose compositor lets no program watch its clipboard: there
    // only the copies it passes to X11 programs are seen.
    virtual bool EveryCopySeen() = 0;
    // A notification area is there to show an icon in.
    virtual bool TrayAvailable() = 0;

    // Takes the clipboard agent's single-instance lock, held for the rest of
    // the process; false when another agent holds it.
    virtual bool TakeAgentLock() = 0;
    // A clipboard agent of this user runs (it holds the lock).
    virtual bool AgentRunning() = 0;
    // Asks the running agent to end (it saves its settings as on quit) and
    // waits a few seconds for it; false when no agent runs or it did not end.
    virtual bool StopAgent() = 0;
    // Starts a clipboard agent of this installation, detached from this
    // process; false when it could not be started.
    virtual bool StartAgent() = 0;
    // The entry that starts the agent at log-in exists and the desktop has
    // not switched it off.
    virtual bool AutostartEnabled() = 0;
    // Writes or deletes that entry; the reason of a failure, empty when it
    // worked.
    virtual std::u16string SetAutostart(bool enabled) = 0;

    // The desktop the program asks now.
    static Desktop& Current();
    // Asks this desktop from now on. It is not owned and must stay until it
    // is replaced; nullptr goes back to the desktop without a display.
    static void Install(Desktop* desktop);
    // Changes with every installation, so what was learnt from one desktop
    // (the message font) is asked again of the next.
    static std::uint64_t Generation();
};

// Installs a desktop for the life of this object, then puts back the one
// that was there before.
class ScopedDesktop {
public:
    explicit ScopedDesktop(Desktop& desktop) : previous_(&Desktop::Current()) {
        Desktop::Install(&desktop);
    }
    ~ScopedDesktop() { Desktop::Install(previous_); }
    ScopedDesktop(const ScopedDesktop&) = delete;
    ScopedDesktop& operator=(const ScopedDesktop&) = delete;

private:
    Desktop* previous_;
};
