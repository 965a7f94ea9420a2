#include "core/desktop/XdgDesktop.h"

#include "core/desktop/cShellLink.h"
#include "core/text/mPath.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The lock is held through a descriptor that stays open for the life of the
// process; the kernel frees it when the process dies, however it ends.
bool XdgDesktop::TakeAgentLock() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder =
        runtime && *runtime ? std::string(runtime) + "/" : mPath::ToNative(mPath::TempFolder());
    const int fd =
        ::open((folder + "Ventle.FrmAgent.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true; // without a lock file the agent still runs, unguarded
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    return true;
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
