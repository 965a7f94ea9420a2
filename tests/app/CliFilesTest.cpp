#include "tests/support/CliTestSupport.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

using clitest::AsBrowserReadsIt;
using clitest::Program;
using clitest::ReadBytes;
using clitest::U16;
using clitest::WriteBytes;

namespace {

// The hidden temporary files beside the destinations in the folder.
std::vector<std::string> TemporaryFiles(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".out.htm."))
            names.push_back(name);
    }
    return names;
}

} // namespace

// "-" is standard input as the source and standard output as the destination.
TEST(CliFiles, DashReadsStandardInputAndWritesStandardOutput) {
    Program program;
    const std::string page = "<p>a@b.c</p>\n";
    WriteBytes(program.File("in.htm"), page);
    // What a browser shows of a page the run made: the source page, encoded.
    const auto isEncodedPage = [&](const std::string& out) {
        return out != page && AsBrowserReadsIt(U16(out)) == U16(page);
    };
    program.SetInput(program.File("in.htm"));
    for (const std::string processor : {"/FE", "/E"}) {
        const auto run = program({processor, "-", "-"});
        EXPECT_EQ(run.exitCode, 0) << processor << run.err;
        EXPECT_TRUE(isEncodedPage(run.out)) << processor << run.out;
    }
    const auto fromInput = program({"/FE", "-", "copy.htm"});
    EXPECT_EQ(fromInput.exitCode, 0) << fromInput.err;
    EXPECT_TRUE(isEncodedPage(ReadBytes(program.File("copy.htm"))));
    EXPECT_TRUE(isEncodedPage(program({"/FE", "in.htm", "-"}).out));
}

// A destination or a source that is not a regular file ends the run with a
// clear message, touching nothing.
TEST(CliFiles, SpecialFilesAreRefused) {
    Program program;
    WriteBytes(program.File("in.htm"), "<p>a@b.c</p>\n");
    ASSERT_EQ(::mkfifo(program.File("fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/proc/self/fd/1", program.File("stdout"));
    std::filesystem::create_symlink(program.File("gone"), program.File("dangling"));
    for (const std::string destination : {"fifo", "stdout", "dangling"}) {
        const auto run = program({"/FE", "in.htm", destination});
        EXPECT_EQ(run.exitCode, 1) << destination;
        EXPECT_EQ(run.err, "Ventle: " + program.File(destination) + ": not a regular file\n");
        EXPECT_EQ(run.out, "");
    }
    for (const std::string processor : {"/FE", "/E", "/RM"}) {
        const auto run = program({processor, "fifo", "out.htm"});
        EXPECT_EQ(run.exitCode, 1) << processor;
        EXPECT_EQ(run.err, "Ventle: " + program.File("fifo") + ": not a regular file\n");
    }
    EXPECT_TRUE(std::filesystem::is_fifo(program.File("fifo")));
    EXPECT_TRUE(std::filesystem::is_symlink(program.File("stdout")));
    EXPECT_FALSE(std::filesystem::exists(program.File("gone")));
    EXPECT_FALSE(std::filesystem::exists(program.File("out.htm")));
}

// Names that are not UTF-8 (an old Latin-1 folder, say) are read and written
// under their own bytes, and named so in a message.
TEST(CliFiles, NamesThatAreNotUtf8AreKept) {
    Program program;
    const std::string source = "caf\xE9.htm", destination = "r\xE9sum\xE9.htm";
    WriteBytes(program.File(source), "<p>a@b.c</p>\n");
    const auto run = program({"/FE", source, destination});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(AsBrowserReadsIt(U16(ReadBytes(program.File(destination)))), u"<p>a@b.c</p>\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(program.Folder().Path()), {}), 5);
    const auto missing = program({"/FE", "\xFF.htm", "out.htm"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "Ventle: " + program.File("\xFF.htm") + ": No such file or directory\n");
}

// A run ended by a signal while it writes a large page removes its
// temporary file, leaves the destination as it was and exits with 128 + the
// signal.
TEST(CliFiles, SignalsRemoveTheTemporaryFile) {
    Program program;
    std::string page;
    const std::string line =
        "<p>Write to info@example.com or <a href=\"mailto:a@b.c\">us</a>.</p>\n";
    while (page.size() < 40'000'000)
        page += line;
    WriteBytes(program.File("in.htm"), page);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        WriteBytes(program.File("out.htm"), "old\n");
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::chdir(program.Folder().Path().c_str());
            ::execl(program.Exe().c_str(), program.Exe().c_str(), "/FE", "in.htm", "out.htm",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Once the temporary file has taken a first part of the page.
        const auto started = std::chrono::steady_clock::now();
        for (bool writing = false; !writing;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::error_code gone;
            for (const std::string& name : TemporaryFiles(program.Folder().Path()))
                writing = writing || std::filesystem::file_size(program.Folder().Path() / name,
                                                                gone) > 1'000'000;
            ASSERT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        }
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << signal;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_EQ(ReadBytes(program.File("out.htm")), "old\n");
        EXPECT_TRUE(TemporaryFiles(program.Folder().Path()).empty()) << signal;
    }
}
