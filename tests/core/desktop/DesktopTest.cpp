#include "core/desktop/Desktop.h"

#include "core/desktop/XdgDesktop.h"
#include "tests/support/CoreTestFiles.h"
#include "tests/support/FakeDesktop.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(DesktopTest, WithoutADisplayNothingOpensAndTheClipboardIsEmpty) {
    Desktop& none = Desktop::Current();
    EXPECT_EQ(none.SystemMessageFont(), u"");
    none.PumpEvents();
    EXPECT_FALSE(none.OpenDocument(u"https://example.org/"));
    EXPECT_FALSE(none.SetClipboardText(u"x"));
    EXPECT_EQ(none.ClipboardText(), std::nullopt);
    EXPECT_FALSE(none.TrayAvailable());
}

TEST(DesktopTest, OneAgentLockAtATime) {
    coretest::TempFolder runtime;
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    const std::string kept = previous ? previous : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    XdgDesktop desktop;
    EXPECT_FALSE(desktop.AgentRunning());
    EXPECT_TRUE(desktop.TakeAgentLock());
    EXPECT_TRUE(std::filesystem::exists(runtime.File("Ventle.FrmAgent.lock")));
    EXPECT_TRUE(desktop.AgentRunning());
    // A second taker, in this process or another, finds it held.
    EXPECT_FALSE(desktop.TakeAgentLock());
    previous ? ::setenv("XDG_RUNTIME_DIR", kept.c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR");
}

// A link planted in the lock's place is not followed: the file it points to
// is neither written nor read as the lock.
TEST(DesktopTest, TheAgentLockFollowsNoLink) {
    coretest::TempFolder runtime;
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    const std::string kept = previous ? previous : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    coretest::WriteBytes(runtime.File("victim"), "1\n");
    std::filesystem::create_symlink(runtime.File("victim"), runtime.File("Ventle.FrmAgent.lock"));
    XdgDesktop desktop;
    desktop.TakeAgentLock();
    EXPECT_FALSE(desktop.StopAgent());
    EXPECT_EQ(coretest::ReadBytes(runtime.File("victim")), "1\n");
    EXPECT_TRUE(std::filesystem::is_symlink(runtime.File("Ventle.FrmAgent.lock")));
    previous ? ::setenv("XDG_RUNTIME_DIR", kept.c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(DesktopTest, AnInstalledDesktopIsAskedUntilThePreviousOneComesBack) {
    Desktop& none = Desktop::Current();
    {
        FakeDesktop outer;
        EXPECT_EQ(&Desktop::Current(), &outer);
        {
            FakeDesktop inner;
            EXPECT_TRUE(Desktop::Current().OpenDocument(u"page.htm"));
            EXPECT_EQ(inner.opened, std::vector<std::u16string>{u"page.htm"});
            EXPECT_TRUE(outer.opened.empty());
        }
        EXPECT_EQ(&Desktop::Current(), &outer);
    }
    EXPECT_EQ(&Desktop::Current(), &none);
    const auto before = Desktop::Generation();
    Desktop::Install(nullptr);
    EXPECT_EQ(&Desktop::Current(), &none);
    EXPECT_NE(Desktop::Generation(), before);
}

} // namespace
