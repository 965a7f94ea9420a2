#pragma once

// Running the built program in a temporary folder, and reading HTML the way a
// browser would, for the batch command-line tests.

#include "core/Utf.h"
#include "tests/core/CoreTestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <string>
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
    explicit Program(const std::string& settings = "") {
        std::filesystem::copy_file(VENTLE_EXE, exe_);
        if (!settings.empty())
            WriteBytes(folder_.File("Ventle.ini"), settings);
    }

    const coretest::TempFolder& Folder() const { return folder_; }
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
            std::freopen(out.c_str(), "w", stdout);
            std::freopen(err.c_str(), "w", stderr);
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
            for (int i = 0; i < 200 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) {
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
        }
        ::waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.out = ReadBytes(out);
        run.err = ReadBytes(err);
        return run;
    }

private:
    coretest::TempFolder folder_;
    std::string exe_ = folder_.File("Ventle");
};

inline std::string Fixture(const std::string& name) {
    return ReadBytes(std::string(VENTLE_SOURCE_DIR) + "/tests/fixtures/batch/" + name);
}

// The character references of the engine's forms: decimal, hexadecimal and
// the named ones.
inline std::u16string DecodeReferences(const std::u16string& text) {
    static const char* const latin1[] = {
        "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
        "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
        "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
        "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
        "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
        "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
        "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
        "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
        "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
        "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
        "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
    auto named = [&](const std::string& name) -> int {
        if (name == "quot")
            return '"';
        if (name == "amp")
            return '&';
        if (name == "lt")
            return '<';
        if (name == "gt")
            return '>';
        for (int i = 0; i < 96; ++i)
            if (name == latin1[i])
                return 160 + i;
        return -1;
    };
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t semicolon = text.find(u';', i);
        if (text[i] == u'&' && semicolon != std::u16string::npos && semicolon - i < 12) {
            const std::string body = Utf::ToUtf8(text.substr(i + 1, semicolon - i - 1));
            int code = -1;
            if (body.size() > 2 && (body[1] == 'x' || body[1] == 'X') && body[0] == '#')
                code = static_cast<int>(std::strtol(body.c_str() + 2, nullptr, 16));
            else if (body.size() > 1 && body[0] == '#')
                code = std::atoi(body.c_str() + 1);
            else
                code = named(body);
            if (code >= 0) {
                out += static_cast<char16_t>(code);
                i = semicolon;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

inline std::u16string DecodePercent(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 2 < text.size() + 0 && std::isxdigit(text[i + 1]) &&
            std::isxdigit(text[i + 2])) {
            out +=
                static_cast<char16_t>(std::stoi(Utf::ToUtf8(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// What a browser makes of a page: references decoded, and href targets
// percent-decoded as a link is followed. Script and style contents are
// compared as they stand (see RawContents).
inline std::u16string AsBrowserReadsIt(const std::u16string& page) {
    std::u16string decoded = DecodeReferences(page);
    std::u16string out;
    size_t at = 0;
    for (size_t href = decoded.find(u"href=\""); href != std::u16string::npos;
         href = decoded.find(u"href=\"", at)) {
        const size_t start = href + 6;
        const size_t end = decoded.find(u'"', start);
        if (end == std::u16string::npos)
            break;
        out += decoded.substr(at, start - at) + DecodePercent(decoded.substr(start, end - start));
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
