#include "core/desktop/Desktop.h"

#include "core/desktop/XdgDesktop.h"
#include "tests/support/CoreTestFiles.h"
#include "tests/support/FakeDesktop.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Sets an environment variable (or unsets it, given nullptr) until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* previous = std::getenv(name);
        if (previous)
            previous_ = previous;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { previous_ ? ::setenv(name_, previous_->c_str(), 1) : ::unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

// Runs as another user (nobody) in a child until it is ended: argv, or,
// without one, holding an exclusive lock on the file lock.
pid_t AsAnotherUser(const std::string& lock, std::vector<std::string> argv, int input = -1) {
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(127);
        if (argv.empty()) {
            const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0644);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(ready[1], "x", 1) != 1)
                ::_exit(127);
            ::pause();
        }
        ::dup2(input, STDIN_FILENO);
        std::vector<char*> words;
        for (std::string& word : argv)
            words.push_back(word.data());
        words.push_back(nullptr);
        if (::write(ready[1], "x", 1) == 1)
            ::execv(words[0], words.data());
        ::_exit(127);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    return started ? child : -1;
}

void End(pid_t child) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

// Without a runtime folder the lock lies in this user's own folder of the
// shared temporary folder: another user's file at a fixed name there keeps
// no agent from starting.
TEST(DesktopTest, WithoutARuntimeFolderTheLockIsThisUsersOwn) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs a second user, which only root can become";
    coretest::TempFolder shared;
    std::filesystem::permissions(shared.Path(), std::filesystem::perms(01777));
    const ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    const ScopedEnv temporary("TMPDIR", shared.Path().c_str());
    const pid_t other = AsAnotherUser(shared.File("Ventle.FrmAgent.lock"), {});
    ASSERT_GT(other, 0);
    XdgDesktop desktop;
    EXPECT_TRUE(desktop.TakeAgentLock());
    EXPECT_TRUE(std::filesystem::exists(
        shared.File("ventlecraft-" + std::to_string(::getuid()) + "/Ventle.FrmAgent.lock")));
    End(other);
}

// "--quit" sends its signal only to a process of this user that is the
// program, whatever process the lock file names.
TEST(DesktopTest, QuitSignalsOnlyThisUsersAgent) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs a second user, which only root can become";
    coretest::TempFolder folder;
    std::filesystem::permissions(folder.Path(), std::filesystem::perms(0755));
    std::filesystem::create_directory(folder.File("runtime"));
    const ScopedEnv runtime("XDG_RUNTIME_DIR", folder.File("runtime").c_str());
    // Another user's program, waiting for its input to end.
    std::filesystem::copy_file(VENTLE_EXE, folder.File("Ventle"));
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    const pid_t other = AsAnotherUser("", {folder.File("Ventle"), "--check", "-"}, input[0]);
    ASSERT_GT(other, 0);
    ::close(input[0]);

    const int lock =
        ::open(folder.File("runtime/Ventle.FrmAgent.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const std::string pid = std::to_string(other) + "\n";
    ASSERT_EQ(::write(lock, pid.data(), pid.size()), static_cast<ssize_t>(pid.size()));
    const std::string exe = "/proc/" + std::to_string(other) + "/exe";
    std::error_code error;
    for (int i = 0; i < 100 && std::filesystem::read_symlink(exe, error).filename() != "Ventle";
         ++i)
        ::usleep(50 * 1000);
    EXPECT_FALSE(XdgDesktop().StopAgent());
    EXPECT_EQ(::waitpid(other, nullptr, WNOHANG), 0); // it still runs
    ::close(input[1]);
    ::close(lock);
    End(other);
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
