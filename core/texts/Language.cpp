#include "core/texts/Language.h"

#include "core/settings/Settings.h"

#include <cstdlib>

bool LocaleNameIsJapanese(std::string_view name) {
    name = name.substr(0, name.find(':'));
    if (!name.starts_with("ja"))
        return false;
    return name.size() == 2 || name.find_first_of("_.@", 2) == 2;
}

bool LocaleIsJapanese() {
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return LocaleNameIsJapanese(value);
    }
    return false;
}

bool StartsInJapanese() {
    const std::u16string stored = ReadSetting(Keys::Language);
    if (stored.empty())
        return LocaleIsJapanese();
    return ParseIniNumber(stored).value_or(0) == 0;
}
