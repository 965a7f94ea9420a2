#pragma once

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace coretest {

// Sets the locale variables LANGUAGE, LC_ALL, LC_MESSAGES and LANG, in that
// order, for the life of the object (nullptr: unset), and puts the test
// process's own values back afterwards. Programs the test starts inherit them.
class LocaleEnvironment {
public:
    explicit LocaleEnvironment(std::initializer_list<const char*> values) {
        const char* const* name = Names;
        for (const char* value : values) {
            const char* old = std::getenv(*name);
            saved_.push_back(old ? std::optional<std::string>(old) : std::nullopt);
            Set(*name++, value);
        }
    }
    // Only LANG set, the others unset.
    explicit LocaleEnvironment(const char* lang)
        : LocaleEnvironment({nullptr, nullptr, nullptr, lang}) {}
    ~LocaleEnvironment() {
        for (size_t i = 0; i < saved_.size(); ++i)
            Set(Names[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

private:
    static constexpr const char* Names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    static void Set(const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    std::vector<std::optional<std::string>> saved_;
};

} // namespace coretest
