#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// Which characters the program's code page writes in more than one byte, as
// CodePage::NeedsMoreThanOneByte says, remembered per character: that call
// looks up the settings every time, which would cost more than converting the
// character.
class CodePageWidths {
public:
    // Forgets what it knew when the code page has changed since the last call.
    void Refresh();

    bool NeedsMoreThanOneByte(char16_t c) {
        std::uint8_t& known = (*mWidths)[c];
        if (known == Unknown)
            known = Ask(c);
        return known == TwoBytes;
    }

private:
    enum : std::uint8_t { Unknown, OneByte, TwoBytes };

    static std::uint8_t Ask(char16_t c);

    std::string mName;
    std::unique_ptr<std::array<std::uint8_t, 0x10000>> mWidths;
};
