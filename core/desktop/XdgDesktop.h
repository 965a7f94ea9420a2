#pragma once

#include "core/desktop/Desktop.h"

// The desktop as a process without a display sees it: the window system's
// parts are missing, while the agent's lock (a file lock in the user's
// runtime folder), the autostart entry (an XDG desktop entry) and the start
// of an agent (through Ventlewake) need none. The window layer's desktop
// builds on it.
class XdgDesktop : public Desktop {
public:
    std::u16string SystemMessageFont() override { return {}; }
    void PumpEvents() override {}
    bool OpenDocument(const std::u16string&) override { return false; }
    std::optional<std::u16string> ClipboardText() override { return std::nullopt; }
    bool SetClipboardText(const std::u16string&) override { return false; }
    // Without a clipboard there is no copy to miss.
    bool EveryCopySeen() override { return true; }
    bool TrayAvailable() override { return false; }

    bool TakeAgentLock() override;
    bool AgentRunning() override;
    bool StopAgent() override;
    bool StartAgent() override;
    bool AutostartEnabled() override;
    std::u16string SetAutostart(bool enabled) override;
};
