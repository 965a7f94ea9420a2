#pragma once

#include "core/desktop/XdgDesktop.h"

#include <QString>

// The desktop as Qt sees it: its general font, its event loop, the programs
// it associates with documents and addresses (a file opens in the program
// for its type, a web address in the browser, a mailto: address in the mail
// program), the clipboard and the notification area. Needs the QApplication.
// In a Wayland session the clipboard is the one the platform Qt runs on has:
// XWayland's, or an ordinary Wayland client's, told of new copies only while
// it has the focus.
class QtDesktop : public XdgDesktop {
public:
    std::u16string SystemMessageFont() override;
    void PumpEvents() override;
    bool OpenDocument(const std::u16string& pathOrUrl) override;
    std::optional<std::u16string> ClipboardText() override;
    bool SetClipboardText(const std::u16string& text) override;
    bool EveryCopySeen() override;
    bool TrayAvailable() override;

protected:
    // A clipboard text as the program holds it: CR LF, whatever line breaks
    // the copying program left.
    static std::u16string FromClipboard(const QString& text);
};
