#include "core/texts/Language.h"

#include "tests/support/CoreTestFiles.h"
#include "tests/support/LocaleEnvironment.h"

#include <gtest/gtest.h>

using coretest::LocaleEnvironment;

TEST(Language, LocaleNames) {
    const struct {
        const char* name;
        bool japanese;
    } cases[] = {{"ja", true},        {"ja_JP", true},      {"ja_JP.UTF-8", true},
                 {"ja.eucJP", true},  {"ja@x", true},       {"ja:en_US", true},
                 {"en_US:ja", false}, {"jam", false},       {"jv_ID", false},
                 {"C", false},        {"POSIX", false},     {"en_US.UTF-8", false},
                 {"", false},         {"de_DE@euro", false}};
    for (const auto& c : cases)
        EXPECT_EQ(LocaleNameIsJapanese(c.name), c.japanese) << c.name;
}

// The first variable that is set and not empty decides, in the order
// LANGUAGE, LC_ALL, LC_MESSAGES, LANG.
TEST(Language, TheFirstSetVariableDecides) {
    const struct {
        std::initializer_list<const char*> values;
        bool japanese;
    } cases[] = {
        {{nullptr, nullptr, nullptr, nullptr}, false},
        {{nullptr, nullptr, nullptr, "ja_JP.UTF-8"}, true},
        {{"", "", "", "ja_JP.UTF-8"}, true},
        {{nullptr, nullptr, "en_GB.UTF-8", "ja_JP.UTF-8"}, false},
        {{nullptr, "ja_JP.UTF-8", "en_GB.UTF-8", "C"}, true},
        {{"en", "ja_JP.UTF-8", nullptr, nullptr}, false},
        {{"ja:en", "C.UTF-8", nullptr, "C.UTF-8"}, true},
    };
    for (const auto& c : cases) {
        const LocaleEnvironment locale(c.values);
        EXPECT_EQ(LocaleIsJapanese(), c.japanese) << "case " << (&c - cases);
    }
}

// A stored language wins over the locale; an absent or empty one leaves it to the locale.
TEST(Language, TheStoredChoiceWinsOverTheLocale) {
    const struct {
        const char* settings;
        const char* lang;
        bool japanese;
    } cases[] = {
        {"", "ja_JP.UTF-8", true},
        {"", "en_US.UTF-8", false},
        {"[Setting.Main]\nLanguage=\n", "ja_JP.UTF-8", true},
        {"[Setting.Main]\nLanguage=0\n", "en_US.UTF-8", true},
        {"[Setting.Main]\nLanguage=1\n", "ja_JP.UTF-8", false},
        {"[Setting.Main]\nLanguage=7\n", "ja_JP.UTF-8", false},
        {"[Setting.Main]\nEncodeType=1\n", "ja_JP.UTF-8", true},
    };
    for (const auto& c : cases) {
        const coretest::TemporarySettings settings(c.settings);
        const LocaleEnvironment locale(c.lang);
        EXPECT_EQ(StartsInJapanese(), c.japanese) << c.settings << " " << c.lang;
    }
}
