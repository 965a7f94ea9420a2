#include "core/startup/cExecute.h"

#include "core/desktop/Desktop.h"
#include "core/text/mPath.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr auto WaitStep = std::chrono::milliseconds(100);

// Programs started without waiting; reaped on later calls so none stays a zombie.
std::vector<pid_t> unwaited;

void ReapFinished() {
    std::erase_if(unwaited, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// An executable file that the system can run itself (a binary or a script
// naming its interpreter); a page that merely carries the execute bit, as on
// some mounted drives, is a document.
bool IsProgram(const std::u16string& path) {
    struct stat info {};
    const std::string native = mPath::ToNative(path);
    if (::stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        ::access(native.c_str(), X_OK) != 0)
        return false;
    char start[4] = {};
    if (FILE* file = std::fopen(native.c_str(), "rb")) {
        const size_t read = std::fread(start, 1, sizeof start, file);
        std::fclose(file);
        return (read >= 2 && start[0] == '#' && start[1] == '!') ||
               (read == 4 && std::string_view(start, 4) == "\x7F"
                                                           "ELF");
    }
    return false;
}

// Starts the program with the arguments (argv[0] included) and no shell; a
// program without "/" is looked up in $PATH. -1 when it could not be started.
pid_t Spawn(const std::vector<std::u16string>& arguments, const std::u16string& currentDir) {
    std::vector<std::string> native;
    for (const std::u16string& argument : arguments)
        native.push_back(mPath::ToNative(argument));
    std::vector<char*> argv;
    for (std::string& argument : native)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string folder = mPath::ToNative(currentDir);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // The started program gets ordinary signal handling whatever this process ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Waits until the process ends; the desktop's events are handled between the
// sleeps.
void WaitFor(pid_t pid) {
    for (;;) {
        const pid_t done = ::waitpid(pid, nullptr, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            return;
        Desktop::Current().PumpEvents();
        std::this_thread::sleep_for(WaitStep);
    }
}

// A started program: waited for when asked, else reaped later.
bool Started(pid_t pid, bool wait) {
    if (pid < 0)
        return false;
    if (wait)
        WaitFor(pid);
    else
        unwaited.push_back(pid);
    return true;
}

// A relative path names a file in the working folder the caller gave.
std::u16string InFolder(const std::u16string& file, const std::u16string& currentDir) {
    if (currentDir.empty() || file.find(u'/') == std::u16string::npos || file.starts_with(u'/'))
        return file;
    return mPath::WithTrailingBackslash(currentDir) + file;
}

} // namespace

cExecute::Split cExecute::SplitCommandLine(const std::u16string& commandLine) {
    if (commandLine.starts_with(u'"')) {
        const size_t close = commandLine.find(u'"', 1);
        if (close == std::u16string::npos)
            return {commandLine.substr(1), u""};
        return {commandLine.substr(1, close - 1), commandLine.substr(close + 1)};
    }
    if (commandLine.empty() || IsBlank(commandLine[0]))
        return {commandLine, u""};
    for (size_t blank = commandLine.find(u' '); blank != std::u16string::npos;
         blank = commandLine.find(u' ', blank + 1)) {
        if (mPath::FileExists(commandLine.substr(0, blank)))
            return {commandLine.substr(0, blank), commandLine.substr(blank + 1)};
    }
    return {commandLine, u""};
}

std::vector<std::u16string> cExecute::SplitArguments(const std::u16string& parameters) {
    std::vector<std::u16string> arguments;
    std::u16string current;
    bool inArgument = false;
    bool quoted = false;
    for (char16_t c : parameters) {
        if (c == u'"') {
            quoted = !quoted;
            inArgument = true;
        } else if (IsBlank(c) && !quoted) {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current.push_back(c);
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

bool cExecute::ShellX(const std::u16string& commandLine, bool wait,
                      const std::u16string& currentDir) {
    ReapFinished();
    const Split split = SplitCommandLine(commandLine);
    const std::u16string file = InFolder(split.file, currentDir);
    const std::u16string found = mPath::FindFile(file);
    if (!found.empty() && IsProgram(found)) {
        std::vector<std::u16string> arguments = SplitArguments(split.parameters);
        arguments.insert(arguments.begin(), found);
        if (Started(Spawn(arguments, currentDir), wait))
            return true;
    } else if (Desktop::Current().OpenDocument(found.empty() ? file : found)) {
        // The desktop hands back no process to wait for.
        return true;
    }
    const std::vector<std::u16string> whole = SplitArguments(commandLine);
    return !whole.empty() && Started(Spawn(whole, currentDir), wait);
}
