#pragma once

// Running the built program in a temporary folder, and reading HTML the way a
// browser would, for the batch command-line tests.

#include "core/text/Utf.h"
#include "tests/support/CoreTestFiles.h"
#include "tests/support/HtmlDecode.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace clitest {

using coretest::ReadBytes;
using coretest::WriteBytes;

struct Run {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A private copy of the program in a temporary folder, with its own settings
// file beside it, so no test reads or writes the settings of the build.
class Program {
public:
    // program: the built program to copy, the desktop program by default.
    explicit Program(const std::string& settings = "", const std::string& program = VENTLE_EXE)
        : exe_(folder_.File(std::filesystem::path(program).filename())) {
        std::filesystem::copy_file(program, exe_);
        if (!settings.empty())
            WriteBytes(folder_.File("Ventle.ini"), settings);
    }

    const coretest::TempFolder& Folder() const { return folder_; }
    const std::string& Exe() const { return exe_; }
    // Standard input of the next runs: the file at this path.
    void SetInput(const std::string& path) { input_ = path; }
    // Standard output of the next runs: this descriptor instead of a file
    // (-1: the file again); run.out is then empty.
    void SetOutput(int fd) { output_ = fd; }
    // The next runs may write files of at most this many bytes: a longer
    // write fails as on a full disk (with "File too large").
    void SetFileSizeLimit(rlim_t bytes) { fileSizeLimit_ = bytes; }
    // The next runs may use at most this much address space.
    void SetMemoryLimit(rlim_t bytes) { memoryLimit_ = bytes; }
    std::string File(const std::string& name) const { return folder_.File(name); }

    // Runs the program in the folder (or in cwd) without a display: a batch run
    // that created a window would fail. With waitFor set, the program is
    // stopped once that file exists and it has not ended by itself (a window
    // that stays open); exitCode is then -1.
    Run operator()(const std::vector<std::string>& args, const std::string& cwd = "",
                   const std::string& waitFor = "") const {
        Run run;
        const std::string out = folder_.File(".stdout"), err = folder_.File(".stderr");
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir((cwd.empty() ? folder_.Path().string() : cwd).c_str()) != 0)
                ::_exit(127);
            if (!input_.empty())
                std::freopen(input_.c_str(), "r", stdin);
            if (output_ >= 0)
                ::dup2(output_, STDOUT_FILENO);
            else
                std::freopen(out.c_str(), "w", stdout);
            std::freopen(err.c_str(), "w", stderr);
            if (fileSizeLimit_ != RLIM_INFINITY) {
                const rlimit limit{fileSizeLimit_, fileSizeLimit_};
                ::signal(SIGXFSZ, SIG_IGN);
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (memoryLimit_ != RLIM_INFINITY) {
                const rlimit limit{memoryLimit_, memoryLimit_};
                ::setrlimit(RLIMIT_AS, &limit);
            }
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            ::setenv("QT_QPA_PLATFORM", waitFor.empty() ? "xcb" : "offscreen", 1);
            ::setenv("XDG_RUNTIME_DIR", folder_.Path().c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(exe_.c_str())};
            for (const auto& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(exe_.c_str(), argv.data());
            ::_exit(127);
        }
        int status = 0;
        if (!waitFor.empty()) {
            // A minute: a loaded machine may take seconds to start the program.
            for (int i = 0; i < 1200 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) {
                if (std::filesystem::exists(waitFor)) {
                    ::usleep(300000); // it must still be running: a window is open
                    if (::waitpid(pid, &status, WNOHANG) == 0) {
                        ::kill(pid, SIGKILL);
                        ::waitpid(pid, &status, 0);
                        run.out = ReadBytes(out);
                        run.err = ReadBytes(err);
                        return run;
                    }
                    break;
                }
                ::usleep(50000);
            }
            // Still running without the file: stopped, so that the run fails
            // rather than waits for good.
            if (::waitpid(pid, &status, WNOHANG) == 0)
                ::kill(pid, SIGKILL);
        }
        ::waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.out = ReadBytes(out);
        run.err = ReadBytes(err);
        return run;
    }

private:
    coretest::TempFolder folder_;
    std::string exe_;
    std::string input_;
    rlim_t fileSizeLimit_ = RLIM_INFINITY;
    rlim_t memoryLimit_ = RLIM_INFINITY;
    int output_ = -1;
};

inline std::string Fixture(const std::string& name) {
    return ReadBytes(std::string(VENTLE_SOURCE_DIR) + "/tests/fixtures/batch/" + name);
}

// What a browser makes of a page: references decoded, and the address of a
// mailto: href percent-decoded as a mail program reads it; any other URL
// stands as it is. Script and style contents are
// compared as they stand (see RawContents).
inline std::u16string AsBrowserReadsIt(const std::u16string& page) {
    std::u16string decoded = HtmlDecode::DecodeReferences(page, false);
    std::u16string out;
    size_t at = 0;
    for (size_t href = decoded.find(u"href=\""); href != std::u16string::npos;
         href = decoded.find(u"href=\"", at)) {
        const size_t start = href + 6;
        const size_t end = decoded.find(u'"', start);
        if (end == std::u16string::npos)
            break;
        const std::u16string target = decoded.substr(start, end - start);
        std::u16string scheme = target.substr(0, 7);
        for (char16_t& c : scheme)
            c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
        const std::size_t address =
            scheme == u"mailto:" ? std::min(target.find(u'?'), target.size()) : 0;
        out += decoded.substr(at, start - at) +
               HtmlDecode::DecodePercent(target.substr(0, address)) + target.substr(address);
        at = end;
    }
    return out + decoded.substr(at);
}

// The contents of every script and style element, in page order.
inline std::vector<std::u16string> RawContents(const std::u16string& page) {
    std::vector<std::u16string> contents;
    for (const std::u16string name : {u"script", u"style"}) {
        for (size_t open = page.find(u"<" + name); open != std::u16string::npos;
             open = page.find(u"<" + name, open + 1)) {
            const size_t start = page.find(u'>', open) + 1;
            contents.push_back(page.substr(start, page.find(u"</" + name, start) - start));
        }
    }
    return contents;
}

inline std::u16string U16(const std::string& utf8) {
    return Utf::FromUtf8(utf8);
}

} // namespace clitest
