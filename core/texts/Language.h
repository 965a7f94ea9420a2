#pragma once

#include <string_view>

// Which language the texts start in.

// The language a locale name asks for: Japanese for "ja" and "ja_JP.UTF-8"
// alike, English for any other name ("C", "en_US.UTF-8", "jam"). A LANGUAGE
// list ("ja:en") counts by its first entry.
bool LocaleNameIsJapanese(std::string_view name);

// The locale's language from the environment: the first of LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG that is set and not empty decides; none set: English.
bool LocaleIsJapanese();

// The language the user chose ("Setting.Main"/"Language": 0 Japanese, any
// other value English), or the locale's when no language is stored.
bool StartsInJapanese();
