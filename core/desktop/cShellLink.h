#pragma once

#include <optional>
#include <string>

// The autostart entry that starts the clipboard agent when the user logs in:
// an XDG desktop entry "Ventlecraft Background Process.desktop" in the user's
// autostart folder, running Ventlewake from the program's folder. Each
// operation stands alone and keeps no state between calls. The entry's
// existence, unless the desktop switched it off, is the stored form of the
// "start the agent at log-in" setting.
class cShellLink {
public:
    // The outcome of a change: an empty reason means it worked.
    struct Result {
        std::u16string reason;
        explicit operator bool() const { return reason.empty(); }
    };

    // The user's autostart folder ($XDG_CONFIG_HOME/autostart, else
    // ~/.config/autostart), without a trailing "/"; nothing when neither
    // variable names an absolute folder, so that no entry is ever written to
    // "/" or the current folder.
    static std::optional<std::u16string> GetSystemFolderPath();
    // The entry's full path in that folder; nothing when the folder is unknown.
    static std::optional<std::u16string> StartupShortcutPath();

    // An argument of an Exec= line quoted by the desktop-entry rules: in
    // double quotes when it holds a reserved character, with "\", "$", "`"
    // and the quote escaped inside them, and "%" doubled.
    static std::u16string AddQuotesToFN(const std::u16string& fileName);
    // The whole text of an entry that runs exeFile, shown with iconFile.
    static std::u16string EntryText(const std::u16string& exeFile, const std::u16string& iconFile);

    // Writes the entry atomically in UTF-8, creating the folder when missing.
    static Result CreateShellLink(const std::u16string& lnkFile, const std::u16string& exeFile,
                                  const std::u16string& iconFile);
    // Deletes the entry; a missing one is no error.
    static Result RemoveShellLink(const std::u16string& lnkFile);
    // True when the entry exists and the desktop has not switched it off
    // (Hidden=true or X-GNOME-Autostart-enabled=false).
    static bool IsEnabled(const std::u16string& lnkFile);

    // The entry for this installation: Ventlewake and the icon beside the program.
    static Result CreateStartupShortcut();
    static Result RemoveStartupShortcut();
    static bool StartupShortcutEnabled();
};
