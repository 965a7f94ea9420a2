#include "core/texts/mGetSystemFontName.h"

#include "core/desktop/Desktop.h"
#include "core/settings/Settings.h"

#include <cstdint>

namespace {

std::u16string chosenName;
std::uint64_t chosenFor = 0; // the desktop's generation the name was chosen with

// The fallback the program's own windows are designed with.
constexpr const char16_t* DesignFont = u"MS UI Gothic";

std::u16string ChooseFontName() {
    const bool forced = ReadSettingBool(Keys::ForcedUseSystemFont);
    if (!forced) {
        std::u16string configured = ReadSetting(Keys::UseFontName);
        if (!configured.empty())
            return configured;
        if (IsVistaOrLater())
            return DesignFont;
    }
    std::u16string system = Desktop::Current().SystemMessageFont();
    // These two lack the glyphs the windows' Japanese texts need.
    if (!forced && (system == u"Tahoma" || system == u"Terminal"))
        return DesignFont;
    return system;
}

} // namespace

std::u16string GetSystemFontName() {
    if (chosenName.empty() || chosenFor != Desktop::Generation()) {
        chosenName = ChooseFontName();
        chosenFor = Desktop::Generation();
    }
    return chosenName;
}

bool IsVistaOrLater() {
    return false;
}
