#include "core/desktop/cShellLink.h"

#include "core/text/Utf.h"
#include "tests/support/CoreTestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// Sets an environment variable for the life of the object (unset with nullopt).
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(cShellLink, ExecArgumentsAreQuotedByTheDesktopEntryRules) {
    const struct {
        std::u16string path;
        std::u16string quoted;
    } cases[] = {
        {u"/opt/ventle/Ventlewake", u"/opt/ventle/Ventlewake"},
        {u"/opt/my apps/Ventlewake", u"\"/opt/my apps/Ventlewake\""},
        {u"/opt/100%/Ventlewake", u"/opt/100%%/Ventlewake"},
        {u"/opt/a b%/Ventlewake", u"\"/opt/a b%%/Ventlewake\""},
        {u"/opt/$HOME/x", u"\"/opt/\\$HOME/x\""},
        {u"/opt/back\\slash", u"\"/opt/back\\\\slash\""},
        {u"/opt/\"q\"/x", u"\"/opt/\\\"q\\\"/x\""},
        {u"/opt/it's/x", u"\"/opt/it's/x\""},
        {u"/opt/`cmd`", u"\"/opt/\\`cmd\\`\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cShellLink::AddQuotesToFN(c.path), c.quoted) << Utf::ToUtf8(c.path);
}

TEST(cShellLink, EntryEscapesItsValuesAfterQuoting) {
    const std::u16string text =
        cShellLink::EntryText(u"/opt/a b\\c/Ventlewake", u"/opt/a b\\c/Ventle.png");
    // A literal backslash inside a quoted argument takes four backslashes.
    EXPECT_NE(text.find(u"\nExec=\"/opt/a b\\\\\\\\c/Ventlewake\"\n"), std::u16string::npos);
    EXPECT_NE(text.find(u"\nTryExec=/opt/a b\\\\c/Ventlewake\n"), std::u16string::npos);
    EXPECT_NE(text.find(u"\nIcon=/opt/a b\\\\c/Ventle.png\n"), std::u16string::npos);
    EXPECT_EQ(text.rfind(u"[Desktop Entry]\nType=Application\n", 0), 0u);
}

TEST(cShellLink, TheAutostartFolderIsNeverRelative) {
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/home/u/conf/");
        EXPECT_EQ(cShellLink::GetSystemFolderPath(), u"/home/u/conf/autostart");
    }
    {
        ScopedEnv config("XDG_CONFIG_HOME", "relative");
        ScopedEnv home("HOME", "/home/u");
        EXPECT_EQ(cShellLink::GetSystemFolderPath(), u"/home/u/.config/autostart");
    }
    {
        ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
        ScopedEnv home("HOME", "");
        EXPECT_EQ(cShellLink::GetSystemFolderPath(), std::nullopt);
        const cShellLink::Result result = cShellLink::CreateStartupShortcut();
        EXPECT_FALSE(result);
        EXPECT_NE(result.reason.find(u"autostart folder is unknown"), std::u16string::npos);
        EXPECT_FALSE(cShellLink::StartupShortcutEnabled());
    }
}

TEST(cShellLink, StartupShortcutRoundTrip) {
    coretest::TempFolder folder;
    ScopedEnv config("XDG_CONFIG_HOME", folder.File("config"));
    const std::string entry =
        folder.File("config/autostart/Ventlecraft Background Process.desktop");

    EXPECT_FALSE(cShellLink::StartupShortcutEnabled());
    ASSERT_TRUE(cShellLink::CreateStartupShortcut());
    EXPECT_TRUE(cShellLink::StartupShortcutEnabled());
    // Twice writes the same file again.
    ASSERT_TRUE(cShellLink::CreateStartupShortcut());
    const std::string text = coretest::ReadBytes(entry);
    EXPECT_NE(text.find("\nName=Ventlecraft\n"), std::string::npos);
    // A Comment that repeats the Name is what the validators warn about.
    EXPECT_NE(text.find("\nComment=Watches the clipboard"), std::string::npos);
    EXPECT_NE(text.find("Ventlewake\n"), std::string::npos);
    // The icon is a file that ships beside the program.
    const std::size_t icon = text.find("\nIcon=") + 6;
    EXPECT_TRUE(std::filesystem::exists(text.substr(icon, text.find('\n', icon) - icon)));

    ASSERT_TRUE(cShellLink::RemoveStartupShortcut());
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_FALSE(cShellLink::StartupShortcutEnabled());
    // Removing a missing entry does nothing.
    EXPECT_TRUE(cShellLink::RemoveStartupShortcut());
}

// The desktop's own validator accepts the entry whatever the program's path holds.
TEST(cShellLink, EntriesPassTheDesktopEntryValidator) {
    coretest::TempFolder folder;
    const std::string said = "'" + folder.File("said") + "'";
    if (std::system(("command -v desktop-file-validate >" + said + " 2>&1").c_str()) != 0)
        GTEST_SKIP() << "desktop-file-validate is missing (scripts/setup installs it)";
    const std::u16string paths[] = {u"/opt/ventle/Ventlewake", u"/opt/my apps/Ventlewake",
                                    u"/opt/100%/$HOME/Ventlewake", u"/opt/back\\slash/\"q\"/x",
                                    u"/opt/it's `here`/Ventlewake"};
    for (const std::u16string& path : paths) {
        const std::string entry = folder.File("entry.desktop");
        ASSERT_TRUE(cShellLink::CreateShellLink(Utf::FromUtf8(entry), path, path + u".png"));
        const std::string command = "desktop-file-validate '" + entry + "' >" + said;
        EXPECT_EQ(std::system(command.c_str()), 0) << Utf::ToUtf8(path);
    }
}

TEST(cShellLink, AnEntryTheDesktopSwitchedOffReadsAsOff) {
    coretest::TempFolder folder;
    const struct {
        const char* line;
        bool enabled;
    } cases[] = {
        {"Hidden=true", false},
        {"Hidden=True", false},
        {"X-GNOME-Autostart-enabled=false", false},
        {"Hidden=false", true},
        {"X-GNOME-Autostart-enabled=true", true},
    };
    for (const auto& c : cases) {
        const std::string path = folder.File("entry.desktop");
        coretest::WriteBytes(path, std::string("[Desktop Entry]\nType=Application\n") + c.line +
                                       "\n[Desktop Action x]\nHidden=true\n");
        EXPECT_EQ(cShellLink::IsEnabled(Utf::FromUtf8(path)), c.enabled) << c.line;
    }
}

TEST(cShellLink, AFailedWriteSaysWhy) {
    coretest::TempFolder folder;
    coretest::WriteBytes(folder.File("file"), "x");
    // The autostart folder would have to be made inside a file.
    const cShellLink::Result result = cShellLink::CreateShellLink(
        folder.U16("file/autostart/entry.desktop"), u"/opt/Ventlewake", u"/opt/Ventle.png");
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.reason.empty());
}

} // namespace
