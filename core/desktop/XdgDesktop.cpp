#include "core/desktop/XdgDesktop.h"

#include "core/desktop/cShellLink.h"
#include "core/text/mPath.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// In the user's runtime folder; without one, in the program's folder of this
// user in the shared temporary folder, which no other user can write (a
// name of its own there could be taken or forged by anyone). Empty when
// there is no such folder.
std::string LockPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return std::string(runtime) + "/Ventle.FrmAgent.lock";
    const std::u16string own = mPath::PreviewFolder();
    return own.empty() ? std::string() : mPath::ToNative(own) + "Ventle.FrmAgent.lock";
}

// A process of this user that is the program: only it is sent the request
// to end.
bool IsOwnVentle(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d", static_cast<int>(pid));
    struct stat process {};
    if (::stat(path, &process) != 0 || process.st_uid != ::getuid())
        return false;
    std::snprintf(path, sizeof path, "/proc/%d/exe", static_cast<int>(pid));
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path, target, sizeof target - 1);
    if (length <= 0)
        return false;
    const std::string exe(target, static_cast<std::size_t>(length));
    return exe.substr(exe.rfind('/') + 1) == "Ventle";
}

} // namespace

// The lock is held through a descriptor that stays open for the life of the
// process; the kernel frees it when the process dies, however it ends. The
// file names the holder, so that "--quit" knows whom to ask.
bool XdgDesktop::TakeAgentLock() {
    const std::string lockPath = LockPath();
    const int fd = lockPath.empty()
                       ? -1
                       : ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true; // without a lock file the agent still runs, unguarded
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Unnamed, the agent is still the only one, but "--quit" cannot find it.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0)
        std::fputs("Ventle: the agent's lock file could not be written\n", stderr);
    return true; // fd stays open: it holds the lock
}

bool XdgDesktop::AgentRunning() {
    const int fd = ::open(LockPath().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

bool XdgDesktop::StopAgent() {
    const std::string lockPath = LockPath();
    const int fd =
        lockPath.empty() ? -1 : ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    char text[32] = {};
    const ssize_t length = ::pread(fd, text, sizeof text - 1, 0);
    const pid_t pid = length > 0 ? static_cast<pid_t>(std::atol(text)) : 0;
    bool stopped = false;
    if (pid > 0 && pid != ::getpid() && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && IsOwnVentle(pid) &&
        ::kill(pid, SIGTERM) == 0) {
        // Ended when its lock is free.
        for (int step = 0; step < 100 && !stopped; ++step) {
            stopped = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
            if (!stopped)
                ::usleep(50 * 1000);
        }
    }
    ::close(fd);
    return stopped;
}

// Ventlewake starts the agent in a session of its own and ends at once, so
// the agent outlives this process and leaves no child behind to reap.
bool XdgDesktop::StartAgent() {
    std::string starter = mPath::ToNative(mPath::AppFolder() + u"Ventlewake");
    char* argv[] = {starter.data(), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, starter.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

bool XdgDesktop::AutostartEnabled() {
    return cShellLink::StartupShortcutEnabled();
}

std::u16string XdgDesktop::SetAutostart(bool enabled) {
    const cShellLink::Result result =
        enabled ? cShellLink::CreateStartupShortcut() : cShellLink::RemoveStartupShortcut();
    return result.reason;
}
