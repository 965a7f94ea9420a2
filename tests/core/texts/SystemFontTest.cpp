#include "core/texts/mGetSystemFontName.h"
#include "tests/support/CoreTestFiles.h"
#include "tests/support/FakeDesktop.h"

#include <gtest/gtest.h>

namespace {

// The name chosen with these settings on a desktop with this message font.
std::u16string Choose(const std::string& settingsText, const std::u16string& systemFont) {
    coretest::TemporarySettings settings(settingsText);
    FakeDesktop desktop;
    desktop.messageFont = systemFont;
    return GetSystemFontName();
}

TEST(SystemFontTest, ChoosesByTheSettingsAndTheSystemFont) {
    const struct {
        std::string settings;
        std::u16string system;
        std::u16string expected;
    } cases[] = {
        {"", u"Noto Sans CJK JP", u"Noto Sans CJK JP"},
        {"[Setting.Main]\nUseFontName=IPAGothic\n", u"Noto Sans", u"IPAGothic"},
        {"[Setting.Main]\nUseFontName=IPAGothic\nForcedUseSystemFont=True\n", u"Noto Sans",
         u"Noto Sans"},
        {"[Setting.Main]\nForcedUseSystemFont=True\n", u"Tahoma", u"Tahoma"},
        {"", u"Tahoma", u"MS UI Gothic"},
        {"[Setting.Main]\nForcedUseSystemFont=False\n", u"Terminal", u"MS UI Gothic"},
        {"[Setting.Main]\nForcedUseSystemFont=1\n", u"Terminal", u"Terminal"},
        {"", u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Choose(c.settings, c.system), c.expected) << c.settings;
}

TEST(SystemFontTest, TheChoiceIsKeptForTheDesktopButAnEmptyOneIsNot) {
    coretest::TemporarySettings settings;
    FakeDesktop desktop;
    EXPECT_EQ(GetSystemFontName(), u"");
    desktop.messageFont = u"Noto Sans";
    EXPECT_EQ(GetSystemFontName(), u"Noto Sans");
    desktop.messageFont = u"Other";
    AppSettings().WriteINI(u"Setting.Main", u"UseFontName", u"IPAGothic");
    EXPECT_EQ(GetSystemFontName(), u"Noto Sans");
    // Another desktop is asked again.
    FakeDesktop next;
    EXPECT_EQ(GetSystemFontName(), u"IPAGothic");
}

TEST(VersionTest, IsVistaOrLaterIsFalseHere) {
    EXPECT_FALSE(IsVistaOrLater());
}

} // namespace
