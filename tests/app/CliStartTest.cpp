#include "core/startup/ModuleMain.h"
#include "tests/support/CliTestSupport.h"
#include "tests/support/LocaleEnvironment.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

using clitest::Program;

// Without a stored language the help speaks the locale's; a stored one wins.
TEST(CliStart, VersionAndHelpInTheLanguageOfTheSettingsOrTheLocale) {
    Program unset;
    const coretest::LocaleEnvironment japaneseLocale("ja_JP.UTF-8");
    const auto version = unset({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "Ventlecraft Pro 3.04 (Build: 309)\n");
    const auto help = unset({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out, ModuleMain::UsageText(true));
    Program english("[Setting.Main]\nLanguage=1\n");
    EXPECT_EQ(english({"--help"}).out, ModuleMain::UsageText(false));

    const coretest::LocaleEnvironment englishLocale({"en_GB:ja", nullptr, nullptr, "ja_JP.UTF-8"});
    EXPECT_EQ(unset({"--help"}).out, ModuleMain::UsageText(false));
    Program japanese("[Setting.Main]\nLanguage=0\n");
    EXPECT_EQ(japanese({"--help"}).out, ModuleMain::UsageText(true));
}

// A second agent ends at once, without a window, while the first one holds the lock.
TEST(CliStart, SecondAgentEndsAtOnce) {
    Program program;
    const int fd = ::open(program.File("Ventle.FrmAgent.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const auto second = program({"/B"});
    ::close(fd);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.err, "");
}

// "/B --quit" asks only a running agent to end: with none, or with the lock
// held by a process that is not the program, it says so and signals nobody.
TEST(CliStart, QuitWithoutARunningAgentSaysSo) {
    Program program;
    const auto none = program({"/B", "--quit"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("no clipboard agent is running"), std::string::npos) << none.err;

    const int fd = ::open(program.File("Ventle.FrmAgent.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const std::string pid = std::to_string(::getpid()) + "\n";
    ASSERT_EQ(::write(fd, pid.data(), pid.size()), static_cast<ssize_t>(pid.size()));
    const auto held = program({"/B", "--quit"});
    ::close(fd);
    EXPECT_EQ(held.exitCode, 1);
}

// A switch in small letters is no switch: the words are a file path, and as no
// such file exists the interactive start follows (no file is touched).
TEST(CliStart, SmallLetterSwitchIsTakenAsAPath) {
    Program program;
    clitest::WriteBytes(program.File("in.htm"), "<p>a@b.c</p>\n");
    const auto run = program({"/e", "in.htm", "out.htm"}, "", program.File("in.htm"));
    EXPECT_FALSE(std::filesystem::exists(program.File("out.htm")));
    EXPECT_EQ(run.exitCode, -1) << run.err; // the main window stayed open
}

// A missing source ends every processor with the file's error and status 1,
// before any window ("/RM" and "/ORM" included).
TEST(CliStart, EveryProcessorReportsAMissingSource) {
    Program program;
    for (const char* processor : {"/E", "/OE", "/FE", "/OFE", "/RM", "/ORM"}) {
        const auto run = program({processor, "gone.htm", "out.htm"});
        EXPECT_EQ(run.exitCode, 1) << processor;
        EXPECT_EQ(run.err, "Ventle: " + program.File("gone.htm") + ": No such file or directory\n");
    }
}

// A processor switch without both of its files is a usage error, unless the
// source it names is not there, which is told first; nothing is written.
TEST(CliStart, AProcessorWithoutItsFilesDoesNotLookDone) {
    Program program;
    clitest::WriteBytes(program.File("in.htm"), "<p>a@b.c</p>\n");
    std::filesystem::create_directory(program.File("site"));
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    } cases[] = {
        {{"/FE"}, 2, "Ventle: /FE needs a source and a destination\n"},
        {{"/OFE", "in.htm"}, 2, "Ventle: /OFE needs a source and a destination\n"},
        {{"/FE", "in.htm", ""}, 2, "Ventle: /FE needs a source and a destination\n"},
        {{"/FE", "", "out.htm"}, 2, "Ventle: /FE needs a source and a destination\n"},
        {{"/E", "in.htm"}, 2, "Ventle: /E needs a source and a destination\n"},
        {{"/RM"}, 2, "Ventle: /RM needs a source and a destination\n"},
        {{"/FE", "site"}, 2, "Ventle: /FE needs a source and a destination\n"},
        {{"/OFE", "gone.htm"},
         1,
         "Ventle: " + program.File("gone.htm") + ": No such file or directory\n"},
    };
    for (const auto& c : cases) {
        const auto run = program(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.front() << " " << c.args.size();
        EXPECT_EQ(run.err.substr(0, run.err.find("Try")), c.err);
    }
    EXPECT_FALSE(std::filesystem::exists(program.File("out.htm")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(program.File("site")), {}), 0);
}

// Output that cannot reach standard output (a pipe nobody reads, a descriptor
// open for reading only) fails every command with exit 2 and the reason.
TEST(CliStart, AFailedWriteToStandardOutputFailsEveryCommand) {
    Program program;
    clitest::WriteBytes(program.File("in.htm"), "<p>a@b.c</p>\n");
    std::filesystem::create_directory(program.File("site"));
    clitest::WriteBytes(program.File("site/index.html"), "<p>info@example.com</p>\n");
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    ::close(pipe[0]);
    const int readOnly = ::open(program.File("read-only.txt").c_str(), O_RDONLY | O_CREAT, 0600);
    const struct {
        int fd;
        std::string reason;
    } outputs[] = {{pipe[1], "Broken pipe"}, {readOnly, "Bad file descriptor"}};
    const std::vector<std::string> commands[] = {
        {"--help"},          {"--version"},          {"--check", "--format", "json", "site"},
        {"--check", "site"}, {"/FE", "in.htm", "-"}, {"/FE", "site", "out"},
    };
    for (const auto& output : outputs) {
        program.SetOutput(output.fd);
        for (const auto& command : commands) {
            const auto run = program(command);
            EXPECT_EQ(run.exitCode, 2) << command.front() << " " << command.back();
            EXPECT_NE(run.err.find("Ventle: standard output: " + output.reason + "\n"),
                      std::string::npos)
                << run.err;
        }
    }
    ::close(pipe[1]);
    ::close(readOnly);
}
