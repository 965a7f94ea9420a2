#include "core/texts/mGetSystemFontName.h"

#include "core/settings/Settings.h"

namespace {

std::u16string chosenName;
std::function<std::u16string()> messageFontProvider;

std::u16string SystemMessageFont() {
    return messageFontProvider ? messageFontProvider() : std::u16string();
}

// The fallback the program's own windows are designed with.
constexpr const char16_t* DesignFont = u"MS UI Gothic";

std::u16string ChooseFontName() {
    const bool forced = ReadSettingBool(Keys::ForcedUseSystemFont);
    if (!forced) {
        const std::u16string configured = ReadSetting(Keys::UseFontName);
        if (!configured.empty())
            return configured;
        if (IsVistaOrLater())
            return DesignFont;
    }
    const std::u16string system = SystemMessageFont();
    // These two lack the glyphs the windows' Japanese texts need.
    if (!forced && (system == u"Tahoma" || system == u"Terminal"))
        return DesignFont;
    return system;
}

} // namespace

std::u16string GetSystemFontName() {
    if (chosenName.empty())
        chosenName = ChooseFontName();
    return chosenName;
}

bool IsVistaOrLater() {
    return false;
}

void SetSystemMessageFontProvider(std::function<std::u16string()> provider) {
    messageFontProvider = std::move(provider);
    chosenName.clear();
}
