// Ventlewake: started by the autostart entry when the user logs in, it starts
// the clipboard agent ("Ventle /B") from its own folder and ends. It has no
// window, takes no arguments and says nothing whatever happens: nobody at a
// log-in could read a message. It links nothing of the main program.

#include <climits>
#include <spawn.h>
#include <string>
#include <unistd.h>

extern char** environ;

namespace {

// The folder of the running executable, with a trailing "/"; empty when the
// system cannot say.
std::string OwnFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    std::string folder(path, static_cast<std::size_t>(length));
    folder.erase(folder.rfind('/') + 1);
    return folder;
}

// Starts the agent in a session of its own, so that it outlives this starter
// and whatever session started it.
void StartAgent(const std::string& program) {
    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init(&attributes) != 0)
        return;
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    char switchB[] = "/B";
    std::string name = program;
    char* argv[] = {name.data(), switchB, nullptr};
    pid_t pid = 0;
    ::posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv, environ);
    ::posix_spawnattr_destroy(&attributes);
}

} // namespace

int main() {
    const std::string folder = OwnFolder();
    if (!folder.empty())
        StartAgent(folder + "Ventle");
    return 0;
}
