#include "core/desktop/cShellLink.h"

#include "core/text/AtomicFile.h"
#include "core/text/FileError.h"
#include "core/text/Utf.h"
#include "core/text/mPath.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

constexpr char16_t EntryName[] = u"Ventlecraft Background Process.desktop";

std::optional<std::u16string> AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return std::nullopt;
    return mPath::WithoutTrailingBackslash(mPath::FromNative(value));
}

// The escapes of a desktop entry's string values, applied after Exec quoting.
std::u16string EscapeValue(const std::u16string& value) {
    std::u16string out;
    for (char16_t c : value) {
        switch (c) {
        case u'\\':
            out += u"\\\\";
            break;
        case u'\n':
            out += u"\\n";
            break;
        case u'\t':
            out += u"\\t";
            break;
        case u'\r':
            out += u"\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool IsReservedInExec(char16_t c) {
    return std::u16string_view(u" \t\n\"'\\><~|&;$*?#()`").find(c) != std::u16string_view::npos;
}

std::u16string SystemReason(int error) {
    return Utf::FromUtf8(std::strerror(error));
}

// The value of key in the [Desktop Entry] group, lower-cased.
std::optional<std::string> EntryValue(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    std::string line;
    bool inEntry = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry || line.rfind(key + "=", 0) != 0)
            continue;
        std::string value = line.substr(key.size() + 1);
        for (char& c : value)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::u16string> cShellLink::GetSystemFolderPath() {
    if (auto config = AbsoluteVariable("XDG_CONFIG_HOME"))
        return *config + u"/autostart";
    if (auto home = AbsoluteVariable("HOME"))
        return mPath::WithTrailingBackslash(*home) + u".config/autostart";
    return std::nullopt;
}

std::optional<std::u16string> cShellLink::StartupShortcutPath() {
    auto folder = GetSystemFolderPath();
    if (!folder)
        return std::nullopt;
    return mPath::WithTrailingBackslash(*folder) + EntryName;
}

std::u16string cShellLink::AddQuotesToFN(const std::u16string& fileName) {
    const bool quoted = std::any_of(fileName.begin(), fileName.end(), IsReservedInExec);
    std::u16string out = quoted ? u"\"" : u"";
    for (char16_t c : fileName) {
        if (quoted && std::u16string_view(u"\"`$\\").find(c) != std::u16string_view::npos)
            out += u'\\';
        out += c;
        // "%" starts a field code; "%%" is a literal one.
        if (c == u'%')
            out += u'%';
    }
    if (quoted)
        out += u'"';
    return out;
}

std::u16string cShellLink::EntryText(const std::u16string& exeFile,
                                     const std::u16string& iconFile) {
    return u"[Desktop Entry]\n"
           u"Type=Application\n"
           u"Version=1.0\n"
           u"Name=Ventlecraft\n"
           u"Comment=Watches the clipboard and converts copied e-mail addresses\n"
           u"Exec=" +
           EscapeValue(AddQuotesToFN(exeFile)) + u"\nTryExec=" + EscapeValue(exeFile) + u"\nIcon=" +
           EscapeValue(iconFile) +
           u"\n"
           u"Terminal=false\n"
           u"StartupNotify=false\n"
           u"X-GNOME-Autostart-enabled=true\n"
           u"X-GNOME-Autostart-Delay=3\n"
           u"X-KDE-autostart-after=panel\n"
           u"X-LXQt-Need-Tray=true\n";
}

cShellLink::Result cShellLink::CreateShellLink(const std::u16string& lnkFile,
                                               const std::u16string& exeFile,
                                               const std::u16string& iconFile) {
    if (lnkFile.empty() || exeFile.empty())
        return {u"no entry or program named"};
    std::error_code error;
    std::filesystem::create_directories(mPath::ToNative(mPath::FolderOf(lnkFile)), error);
    if (error)
        return {mPath::FolderOf(lnkFile) + u": " + Utf::FromUtf8(error.message())};
    try {
        AtomicFile file(lnkFile);
        file.Write(Utf::ToUtf8(EntryText(exeFile, iconFile)));
        file.Commit();
    } catch (const FileError& failure) {
        return {Utf::FromUtf8(failure.what())};
    }
    return {};
}

cShellLink::Result cShellLink::RemoveShellLink(const std::u16string& lnkFile) {
    if (std::remove(mPath::ToNative(lnkFile).c_str()) != 0 && errno != ENOENT)
        return {lnkFile + u": " + SystemReason(errno)};
    return {};
}

bool cShellLink::IsEnabled(const std::u16string& lnkFile) {
    std::ifstream in(mPath::ToNative(lnkFile), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    return EntryValue(text, "Hidden") != "true" &&
           EntryValue(text, "X-GNOME-Autostart-enabled") != "false";
}

namespace {

cShellLink::Result NoFolder() {
    return {u"the autostart folder is unknown: neither XDG_CONFIG_HOME nor HOME names an "
            u"absolute folder"};
}

} // namespace

cShellLink::Result cShellLink::CreateStartupShortcut() {
    const auto path = StartupShortcutPath();
    if (!path)
        return NoFolder();
    const std::u16string folder = mPath::AppFolder();
    return CreateShellLink(*path, folder + u"Ventlewake", folder + u"Ventle.png");
}

cShellLink::Result cShellLink::RemoveStartupShortcut() {
    const auto path = StartupShortcutPath();
    return path ? RemoveShellLink(*path) : NoFolder();
}

bool cShellLink::StartupShortcutEnabled() {
    const auto path = StartupShortcutPath();
    return path && IsEnabled(*path);
}
