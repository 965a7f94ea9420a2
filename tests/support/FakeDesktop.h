#pragma once

#include "core/desktop/Desktop.h"

#include <optional>
#include <string>
#include <vector>

// A desktop for tests, installed for its life: it records what the program
// asked of it and answers what the test set.
class FakeDesktop final : public Desktop {
public:
    std::u16string SystemMessageFont() override { return messageFont; }
    void PumpEvents() override { ++pumped; }
    bool OpenDocument(const std::u16string& pathOrUrl) override {
        opened.push_back(pathOrUrl);
        return opens;
    }
    std::optional<std::u16string> ClipboardText() override { return clipboard; }
    bool SetClipboardText(const std::u16string& text) override {
        if (!clipboardTakes)
            return false;
        clipboard = text;
        return true;
    }

    std::u16string messageFont;
    int pumped = 0;
    bool opens = true;
    std::vector<std::u16string> opened;
    std::optional<std::u16string> clipboard;
    bool clipboardTakes = true;

private:
    ScopedDesktop installed_{*this};
};
