#include "core/settings/Settings.h"

#include "core/settings/IniDocument.h"
#include "core/text/CodePage.h"
#include "core/text/Utf.h"
#include "core/text/mPath.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

std::u16string ExecutableName() {
    std::string buffer(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0)
        return u"Ventle";
    buffer.resize(static_cast<size_t>(length));
    return mPath::FromNative(buffer.substr(buffer.rfind('/') + 1));
}

std::string ConfigHome() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && configHome[0] == '/')
        return configHome;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config";
}

} // namespace

cIniControl& AppSettings() {
    static cIniControl settings;
    return settings;
}

void UseSettingsFile(const std::u16string& path) {
    AppSettings().INIFilename(path);
    // The setting's own value is ASCII; reading it must not need the code page.
    const std::u16string codePage = IniDocument::FromFile(path, "ISO-8859-1")
                                        .Find(Keys::CodePage.section, Keys::CodePage.key)
                                        .value_or(u"");
    CodePage::Configure(Utf::ToUtf8(codePage));
}

std::u16string SettingsFilePath() {
    return SettingsFilePath(mPath::AppFolder(), ExecutableName());
}

std::u16string SettingsFilePath(const std::u16string& programFolder,
                                const std::u16string& executableName) {
    std::u16string besideProgram = programFolder + executableName + u".ini";
    if (::access(mPath::ToNative(besideProgram).c_str(), F_OK) == 0 ||
        ::access(mPath::ToNative(programFolder).c_str(), W_OK) == 0)
        return besideProgram;
    const std::string folder = ConfigHome() + "/ventlecraft";
    // A folder that cannot be made fails the writes, as any unwritable settings file does.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return mPath::FromNative(folder + "/Ventle.ini");
}

std::u16string UserConfigFolder() {
    const std::string folder = ConfigHome() + "/ventlecraft";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return mPath::FromNative(folder + "/");
}

std::u16string DefaultOf(const SettingKey& key) {
    return key.defaultInAppFolder ? mPath::AppFolder() + key.def : key.def;
}

std::u16string ReadSetting(const SettingKey& key, const cIniControl& ini) {
    return ini.ReadINI(key.section, key.key, DefaultOf(key));
}

bool ReadSettingBool(const SettingKey& key, const cIniControl& ini) {
    const bool def = ParseIniBool(DefaultOf(key)).value_or(false);
    return ini.ReadBool(key.section, key.key, def);
}

long ReadSettingNumber(const SettingKey& key, const cIniControl& ini) {
    const long def = ParseIniNumber(DefaultOf(key)).value_or(0);
    return ini.ReadNumber(key.section, key.key, def);
}

bool WriteSetting(const SettingKey& key, const std::u16string& value, cIniControl& ini) {
    if (ini.WriteINI(key.section, key.key, value))
        return true;
    // A window writes its settings one by one as it closes: the file's
    // failure is told once, not once for every key.
    static std::string told;
    if (!ini.LastWriteError().empty() && ini.LastWriteError() != told) {
        told = ini.LastWriteError();
        std::fprintf(stderr, "Ventle: %s\n", told.c_str());
    }
    return false;
}
