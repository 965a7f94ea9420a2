#include "core/desktop/Desktop.h"

namespace {

class NoDesktop final : public Desktop {
public:
    std::u16string SystemMessageFont() override { return {}; }
    void PumpEvents() override {}
    bool OpenDocument(const std::u16string&) override { return false; }
    std::optional<std::u16string> ClipboardText() override { return std::nullopt; }
    bool SetClipboardText(const std::u16string&) override { return false; }
};

NoDesktop noDesktop;
Desktop* current = &noDesktop;
std::uint64_t generation = 0;

} // namespace

Desktop& Desktop::Current() {
    return *current;
}

void Desktop::Install(Desktop* desktop) {
    current = desktop ? desktop : &noDesktop;
    ++generation;
}

std::uint64_t Desktop::Generation() {
    return generation;
}
