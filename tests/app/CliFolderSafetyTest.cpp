// What a run may do to a site that others change while it works: the files
// it removes, pages edited under it, links put in its way, a second run.

#include "tests/support/CliTestSupport.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <sys/file.h>
#include <sys/stat.h>

using clitest::Program;
using clitest::ReadBytes;
using clitest::WriteBytes;
namespace fs = std::filesystem;

namespace {

std::string PageWith(const std::string& address) {
    return "<html><body>\n<p>Mail " + address + "</p>\n</body></html>\n";
}

bool HasPlainAddress(const std::string& page) {
    return std::regex_search(page, std::regex("[A-Za-z0-9._-]@[A-Za-z0-9._-]"));
}

// A page long enough to keep a worker busy for a tenth of a second or more,
// where the test finds the worker at work on it, with one address, so that
// only the encoding takes the time.
std::string BigPage() {
    const std::string line = "<p>Some text to encode, line after line, and more.</p>\n";
    std::string page = "<html><body>\n";
    page.reserve(12 << 20);
    while (page.size() < (12 << 20))
        page += line;
    return page + PageWith("me@example.com");
}

// The program started in the background in its folder, its standard error
// going to a file.
class Started {
public:
    Started(const Program& program, const std::vector<std::string>& args)
        : err_(program.File("started.err")) {
        pid_ = ::fork();
        if (pid_ == 0) {
            // Its own process group, which its workers join: the test can
            // stop and resume them all at once.
            ::setpgid(0, 0);
            if (::chdir(program.Folder().Path().c_str()) != 0)
                ::_exit(127);
            std::freopen(program.File("started.out").c_str(), "w", stdout);
            std::freopen(err_.c_str(), "w", stderr);
            std::vector<char*> argv{const_cast<char*>(program.Exe().c_str())};
            for (const auto& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(program.Exe().c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~Started() {
        if (status_ < 0) {
            ::kill(-pid_, SIGKILL);
            End();
        }
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    // Waits (a minute at most) until the condition holds; false when the
    // program ended first.
    bool Until(const std::function<bool()>& condition) {
        for (int i = 0; i < 60000; ++i) {
            if (condition())
                return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return false;
            }
            ::usleep(1000);
        }
        return false;
    }
    // Waits until the condition holds and then stops the program and its
    // workers, the condition asked again of the stopped processes; false
    // when the program ended first. Resume lets them go on.
    bool PausedWhen(const std::function<bool()>& condition) {
        return Until([&] {
            if (!condition())
                return false;
            Pause();
            if (condition())
                return true;
            Resume();
            return false;
        });
    }
    void Resume() const { ::kill(-pid_, SIGCONT); }

    // Whether a worker of the run has this file open, or the new file the
    // run writes in its place.
    bool WorkerHolds(const fs::path& file) const {
        const fs::path path = fs::canonical(file);
        const std::string temporary =
            (path.parent_path() / ("." + path.filename().string() + ".ventle-")).string();
        for (const pid_t pid : Processes()) {
            if (pid == pid_)
                continue;
            std::error_code error;
            for (const auto& fd : fs::directory_iterator(Proc(pid) / "fd", error)) {
                const std::string open = fs::read_symlink(fd.path(), error).string();
                if (open == path.string() || open.starts_with(temporary))
                    return true;
            }
        }
        return false;
    }

    // The exit status.
    int End() {
        if (status_ < 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return status_;
    }
    std::string Err() const { return ReadBytes(err_); }

private:
    static fs::path Proc(pid_t pid) { return fs::path("/proc") / std::to_string(pid); }

    // The state letter and the process group of a process ('?' once gone).
    static std::pair<char, pid_t> StateOf(pid_t pid) {
        std::ifstream stat(Proc(pid) / "stat");
        std::string line;
        std::getline(stat, line);
        char state = '?';
        long group = 0;
        const std::size_t end = line.rfind(')');
        if (end == line.npos ||
            std::sscanf(line.c_str() + end + 1, " %c %*d %ld", &state, &group) != 2)
            return {'?', 0};
        return {state, static_cast<pid_t>(group)};
    }

    // The program and its workers.
    std::vector<pid_t> Processes() const {
        std::vector<pid_t> processes;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != name.npos)
                continue;
            const pid_t pid = static_cast<pid_t>(std::stol(name));
            if (StateOf(pid).second == pid_)
                processes.push_back(pid);
        }
        return processes;
    }

    // Stops the program and its workers, and waits until each has stopped.
    void Pause() const {
        ::kill(-pid_, SIGSTOP);
        for (bool running = true; running;) {
            running = false;
            for (const pid_t pid : Processes()) {
                const char state = StateOf(pid).first;
                running = running || (state != 'T' && state != 't' && state != 'Z' && state != '?');
            }
            if (running)
                ::usleep(1000);
        }
    }

    std::string err_;
    pid_t pid_ = -1;
    int status_ = -1;
};

// Whether a file of the folder has a name that starts so.
bool HasFileStarting(const fs::path& folder, const std::string& start) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(start))
            return true;
    return false;
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file that stays locked, as a writer at work holds its temporary file.
class Held {
public:
    explicit Held(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        ::flock(fd_, LOCK_EX);
    }
    ~Held() { ::close(fd_); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    int fd_;
};

// Beside index.html, files of other programs that look like temporary files
// stay, and so do this program's own that are newer than the run, another
// user's, or held by a live writer; only its own stale ones go. The same
// holds for a single file's run and for a folder run in place or to another
// folder, where the others' files are copied like any file.
TEST(CliFolderSafety, OnlyItsOwnStaleTemporaryFilesAreRemoved) {
    Program program;
    const fs::path root = program.Folder().Path();
    const std::vector<std::string> others = {".index.html.backup", ".index.html.swp001",
                                             ".index.html.Ab12Cd"};
    struct Case {
        std::vector<std::string> args;
        std::string folder; // the destination's
    };
    for (const Case& c : std::vector<Case>{
             {{"/FE", "site/index.html", "index.html"}, "site"},
             {{"/FE", "site", "site"}, "site"},
             {{"/FE", "site", "out"}, "out"},
         }) {
        fs::remove_all(root / "site");
        fs::remove_all(root / "out");
        fs::create_directories(root / "site");
        fs::create_directories(root / c.folder);
        WriteBytes((root / "site/index.html").string(), PageWith("me@example.com"));
        for (const std::string& name : others)
            WriteBytes((root / "site" / name).string(), "theirs\n");
        const fs::path folder = root / c.folder;
        for (const char* name : {".index.html.ventle-Stale1", ".index.html.ventle-Other1",
                                 ".index.html.ventle-Future", ".index.html.ventle-Held01"})
            WriteBytes((folder / name).string(), "left\n");
        const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const char* name : {".index.html.ventle-Stale1", ".index.html.ventle-Other1",
                                 ".index.html.ventle-Held01"})
            fs::last_write_time(folder / name, hourAgo);
        fs::last_write_time(folder / ".index.html.ventle-Future",
                            fs::file_time_type::clock::now() + std::chrono::hours(1));
        std::vector<std::string> kept = {".index.html.ventle-Future", ".index.html.ventle-Held01"};
        if (::geteuid() == 0 &&
            ::chown((folder / ".index.html.ventle-Other1").c_str(), 65534, 65534) == 0)
            kept.push_back(".index.html.ventle-Other1");
        const Held held((folder / ".index.html.ventle-Held01").string());

        const auto run = program(c.args);
        EXPECT_EQ(run.exitCode, 0) << c.args[2] << run.err;
        std::vector<std::string> expected = kept;
        expected.insert(expected.end(), others.begin(), others.end());
        expected.push_back("index.html");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Names(folder), expected) << c.args[2];
        for (const std::string& name : others)
            EXPECT_EQ(ReadBytes((folder / name).string()), "theirs\n") << c.args[2] << name;
        EXPECT_FALSE(HasPlainAddress(ReadBytes((folder / "index.html").string()))) << c.args[2];
    }
}

// A page saved while the run works keeps what was saved, whether the editor
// wrote over it or put a new file in its place; the run says so and ends
// with status 1, having put the other pages in place.
TEST(CliFolderSafety, APageEditedDuringTheRunKeepsTheEdit) {
    Program program;
    const fs::path site = program.Folder().Path() / "site";
    fs::create_directories(site);
    WriteBytes((site / "big.html").string(), BigPage());
    WriteBytes((site / "news.html").string(), PageWith("draft@example.com"));
    WriteBytes((site / "about.html").string(), PageWith("draft@example.com"));
    WriteBytes((site / "other.html").string(), PageWith("other@example.com"));
    Started run(program, {"/FE", "site", "site", "-j", "2"});
    // The small pages are read and written while the big one still runs,
    // so none is in place yet: the edits come before the run ends.
    ASSERT_TRUE(run.PausedWhen([&] {
        return HasFileStarting(site, ".news.html.") && HasFileStarting(site, ".about.html.") &&
               run.WorkerHolds(site / "big.html");
    })) << run.Err();
    const std::string edited = PageWith("saved@example.com") + "<p>More.</p>\n";
    WriteBytes((site / "news.html").string(), edited);
    WriteBytes((site / "about.new").string(), edited);
    fs::rename(site / "about.new", site / "about.html");
    run.Resume();

    EXPECT_EQ(run.End(), 1) << run.Err();
    EXPECT_EQ(ReadBytes((site / "news.html").string()), edited);
    EXPECT_EQ(ReadBytes((site / "about.html").string()), edited);
    for (const std::string name : {"news.html", "about.html"})
        EXPECT_NE(
            run.Err().find((site / name).string() + ": changed during the run; left as it is"),
            std::string::npos)
            << run.Err();
    EXPECT_FALSE(HasPlainAddress(ReadBytes((site / "other.html").string())));
    EXPECT_EQ(Names(site),
              (std::vector<std::string>{"about.html", "big.html", "news.html", "other.html"}));
}

// A page or a folder that becomes a link while the run works is not
// followed out of the tree: the file outside stays as it is.
TEST(CliFolderSafety, ALinkSwappedInDuringTheRunIsNotFollowed) {
    Program program;
    const fs::path root = program.Folder().Path();
    const fs::path site = root / "site";
    fs::create_directories(site / "sub");
    fs::create_directories(root / "outside/dir");
    WriteBytes((site / "big.html").string(), BigPage());
    WriteBytes((site / "victim.html").string(), PageWith("a@example.com"));
    WriteBytes((site / "sub/page.html").string(), PageWith("b@example.com"));
    const std::string outside = PageWith("outside@example.com");
    WriteBytes((root / "outside/target.txt").string(), outside);
    WriteBytes((root / "outside/dir/page.html").string(), outside);
    // One worker: the big page first, the others after the swap, made while
    // the worker is stopped on the big page.
    Started run(program, {"/FE", "site", "site", "-j", "1"});
    ASSERT_TRUE(run.PausedWhen([&] { return run.WorkerHolds(site / "big.html"); })) << run.Err();
    fs::remove(site / "victim.html");
    fs::create_symlink("../outside/target.txt", site / "victim.html");
    fs::remove_all(site / "sub");
    fs::create_directory_symlink("../outside/dir", site / "sub");
    run.Resume();

    EXPECT_EQ(run.End(), 1) << run.Err();
    EXPECT_EQ(ReadBytes((root / "outside/target.txt").string()), outside);
    EXPECT_EQ(ReadBytes((root / "outside/dir/page.html").string()), outside);
    EXPECT_TRUE(fs::is_symlink(site / "victim.html"));
    EXPECT_TRUE(fs::is_symlink(site / "sub"));
    for (const std::string name : {"victim.html", "sub"})
        EXPECT_NE(run.Err().find((site / name).string() + ": a symbolic link, left as it is"),
                  std::string::npos)
            << run.Err();
    EXPECT_FALSE(HasPlainAddress(ReadBytes((site / "big.html").string())));
}

// In a run to another folder, links already in the destination are
// reported and left, unless the run is to follow links.
TEST(CliFolderSafety, LinksInTheDestinationAreLeftUnlessFollowed) {
    Program program;
    const fs::path root = program.Folder().Path();
    fs::create_directories(root / "site/sub");
    fs::create_directories(root / "victim/dir");
    fs::create_directories(root / "out");
    WriteBytes((root / "site/index.html").string(), PageWith("a@example.com"));
    WriteBytes((root / "site/sub/page.html").string(), PageWith("b@example.com"));
    fs::create_symlink("../victim/file.txt", root / "out/index.html");
    fs::create_directory_symlink("../victim/dir", root / "out/sub");
    const std::string theirs = "not a page of the site\n";
    WriteBytes((root / "victim/file.txt").string(), theirs);
    WriteBytes((root / "victim/dir/page.html").string(), theirs);

    const auto run = program({"/FE", "site", "out"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(ReadBytes((root / "victim/file.txt").string()), theirs);
    EXPECT_EQ(ReadBytes((root / "victim/dir/page.html").string()), theirs);
    EXPECT_EQ(Names(root / "victim/dir"), std::vector<std::string>{"page.html"});
    for (const std::string name : {"out/index.html", "out/sub"})
        EXPECT_NE(run.err.find(program.File(name) + ": a symbolic link, left as it is"),
                  std::string::npos)
            << run.err;
    EXPECT_TRUE(fs::is_symlink(root / "out/index.html"));

    const auto followed = program({"/FE", "site", "out", "--follow-links"});
    EXPECT_EQ(followed.exitCode, 0) << followed.err;
    EXPECT_FALSE(HasPlainAddress(ReadBytes((root / "victim/file.txt").string())));
    EXPECT_FALSE(HasPlainAddress(ReadBytes((root / "victim/dir/page.html").string())));
}

// While one run writes to a folder, a second one waits for it, or with
// "--no-wait" ends at once naming the process that holds the folder.
TEST(CliFolderSafety, ASecondRunOnTheSameFolderWaitsOrSaysWhoHoldsIt) {
    Program program;
    const fs::path site = program.Folder().Path() / "site";
    fs::create_directories(site);
    const std::string page = PageWith("me@example.com");
    WriteBytes((site / "index.html").string(), page);
    auto held = std::make_unique<Held>(site.string());

    const auto refused = program({"/FE", "site", "site", "--no-wait"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "Ventle: " + site.string() + ": another run (process " +
                               std::to_string(::getpid()) + ") is working on this folder\n");
    EXPECT_EQ(ReadBytes((site / "index.html").string()), page);

    Started waiting(program, {"/FE", "site", "site"});
    ASSERT_TRUE(waiting.Until([&] { return waiting.Err().find("waiting") != std::string::npos; }))
        << waiting.Err();
    EXPECT_EQ(ReadBytes((site / "index.html").string()), page);
    held.reset();
    EXPECT_EQ(waiting.End(), 0) << waiting.Err();
    EXPECT_FALSE(HasPlainAddress(ReadBytes((site / "index.html").string())));
}

} // namespace
