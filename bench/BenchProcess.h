#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// What one command cost as a whole process: wall time, processor time of it
// and its children, and its peak resident memory.
struct Measured {
    double seconds = 0;
    double cpuSeconds = 0;
    double peakMegabytes = 0;
    bool succeeded = false;
};

// Runs a command in cwd with its standard output sent to the file output,
// and without a display, so that a switch that would open a window after its
// work ends when the work is done.
inline Measured RunMeasured(const std::vector<std::string>& command,
                            const std::filesystem::path& cwd, const std::filesystem::path& output) {
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            ::unsetenv(name);
        if (::chdir(cwd.c_str()) != 0 || !std::freopen(output.c_str(), "w", stdout))
            ::_exit(127);
        std::vector<char*> argv;
        for (const std::string& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    Measured measured;
    measured.seconds = elapsed.count();
    measured.cpuSeconds =
        static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    measured.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    measured.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return measured;
}
