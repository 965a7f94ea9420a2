#pragma once

#include "core/desktop/XdgDesktop.h"

// The desktop as Qt sees it: its general font, its event loop, the programs
// it associates with documents and addresses (a file opens in the program
// for its type, a web address in the browser, a mailto: address in the mail
// program), the clipboard and the notification area. Needs the QApplication.
class QtDesktop final : public XdgDesktop {
public:
    std::u16string SystemMessageFont() override;
    void PumpEvents() override;
    bool OpenDocument(const std::u16string& pathOrUrl) override;
    std::optional<std::u16string> ClipboardText() override;
    bool SetClipboardText(const std::u16string& text) override;
    bool TrayAvailable() override;
};
