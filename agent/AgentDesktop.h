#pragma once

#include "agent/WaylandClipboard.h"
#include "ui/common/QtDesktop.h"

#include <memory>

// The desktop as the clipboard agent sees it: the session's, and in a Wayland
// session whose compositor offers data-control also the compositor's own
// clipboard, watched beside the X11 one. The text read is the one of the side
// that changed last; a conversion is written to both, so Wayland and X11
// programs alike paste it.
class AgentDesktop final : public QtDesktop {
public:
    AgentDesktop();
    ~AgentDesktop() override;
    AgentDesktop(const AgentDesktop&) = delete;
    AgentDesktop& operator=(const AgentDesktop&) = delete;

    std::optional<std::u16string> ClipboardText() override;
    bool SetClipboardText(const std::u16string& text) override;
    bool EveryCopySeen() override;

private:
    bool Watching() const { return wayland_ && wayland_->Connected(); }

    std::unique_ptr<WaylandClipboard> wayland_;
    bool waylandNewer_ = false;
};
