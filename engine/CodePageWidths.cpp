#include "engine/CodePageWidths.h"

#include "core/CodePage.h"

void CodePageWidths::Refresh() {
    std::string name = CodePage::Name();
    if (!mWidths)
        mWidths = std::make_unique<std::array<std::uint8_t, 0x10000>>();
    else if (name != mName)
        mWidths->fill(Unknown);
    mName = std::move(name);
}

std::uint8_t CodePageWidths::Ask(char16_t c) {
    return CodePage::NeedsMoreThanOneByte(c) ? TwoBytes : OneByte;
}
