#include "core/startup/cExecute.h"

#include "tests/support/CoreTestFiles.h"
#include "tests/support/FakeDesktop.h"

#include <gtest/gtest.h>

namespace {

using coretest::ReadBytes;
using coretest::WriteBytes;

class cExecuteTest : public ::testing::Test {
protected:
    coretest::TempFolder folder;
    FakeDesktop desktop;

    // A script that writes its working folder and its arguments, one a line, to out.txt.
    std::string MakeProgram(const std::string& name) {
        std::string path = folder.File(name);
        WriteBytes(path, "#!/bin/sh\npwd > \"" + folder.File("out.txt") +
                             "\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" +
                             folder.File("out.txt") + "\"\n");
        std::filesystem::permissions(path, std::filesystem::perms(0755));
        return path;
    }
};

TEST_F(cExecuteTest, SplitsTheCommandLine) {
    WriteBytes(folder.File("my page.htm"), "x");
    const std::u16string existing = folder.U16("my page.htm");
    const struct {
        std::u16string commandLine;
        std::u16string file;
        std::u16string parameters;
    } cases[] = {
        {u"\"" + existing + u"\" -x", existing, u" -x"},
        {u"\"/no such/file.htm\"", u"/no such/file.htm", u""},
        {u"\"unclosed quote arg", u"unclosed quote arg", u""},
        {existing + u" a b", existing, u"a b"},
        {existing, existing, u""},
        {u"/no such/file.htm arg", u"/no such/file.htm arg", u""},
        {u" " + existing + u" arg", u" " + existing + u" arg", u""},
        {u"sh -c x", u"sh", u"-c x"},
        {u"", u"", u""},
    };
    for (const auto& c : cases) {
        const cExecute::Split split = cExecute::SplitCommandLine(c.commandLine);
        EXPECT_EQ(split.file, c.file) << Utf::ToUtf8(c.commandLine);
        EXPECT_EQ(split.parameters, c.parameters) << Utf::ToUtf8(c.commandLine);
    }
}

TEST_F(cExecuteTest, SplitsParametersIntoArguments) {
    const struct {
        std::u16string parameters;
        std::vector<std::u16string> arguments;
    } cases[] = {
        {u" -x  y ", {u"-x", u"y"}},
        {u"\"a b\" c", {u"a b", u"c"}},
        {u"pre\"fix suf\"fix", {u"prefix suffix"}},
        {u"\"\" x", {u"", u"x"}},
        {u"$(touch x) ; | &", {u"$(touch", u"x)", u";", u"|", u"&"}},
        {u"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cExecute::SplitArguments(c.parameters), c.arguments) << Utf::ToUtf8(c.parameters);
}

TEST_F(cExecuteTest, OpensDocumentsAndUrlsThroughTheDesktop) {
    WriteBytes(folder.File("my page.htm"), "x");
    cExecute shell;
    EXPECT_TRUE(shell.ShellX(u"\"" + folder.U16("my page.htm") + u"\""));
    EXPECT_TRUE(shell.ShellX(u"https://example.org/", true));
    EXPECT_EQ(desktop.opened,
              (std::vector<std::u16string>{folder.U16("my page.htm"), u"https://example.org/"}));
}

TEST_F(cExecuteTest, StartsProgramsWithArgumentsAndNoShell) {
    const std::string program = MakeProgram("my tool");
    cExecute shell;
    ASSERT_TRUE(shell.ShellX(Utf::FromUtf8(program) + u" \"two words\" $(touch pwned);x", true,
                             folder.U16("")));
    EXPECT_EQ(ReadBytes(folder.File("out.txt")),
              folder.Path().string() + "\ntwo words\n$(touch\npwned);x\n");
    EXPECT_FALSE(std::filesystem::exists(folder.File("pwned")));
    EXPECT_TRUE(desktop.opened.empty());
}

TEST_F(cExecuteTest, WaitingRunsThePumpUntilTheProgramEnds) {
    const std::string program = folder.File("slow");
    WriteBytes(program, "#!/bin/sh\nsleep 0.3\necho done > \"" + folder.File("out.txt") + "\"\n");
    std::filesystem::permissions(program, std::filesystem::perms(0755));
    cExecute shell;
    ASSERT_TRUE(shell.ShellX(Utf::FromUtf8(program), true));
    EXPECT_EQ(ReadBytes(folder.File("out.txt")), "done\n");
    EXPECT_GE(desktop.pumped, 2);
}

TEST_F(cExecuteTest, ReportsFalseWhenNothingCouldBeStarted) {
    desktop.opens = false;
    WriteBytes(folder.File("page.htm"), "x");
    cExecute shell;
    EXPECT_FALSE(shell.ShellX(folder.U16("page.htm") + u" arg"));
    EXPECT_FALSE(shell.ShellX(u"/no/such/thing arg", true));
    EXPECT_EQ(desktop.opened,
              (std::vector<std::u16string>{folder.U16("page.htm"), u"/no/such/thing arg"}));
}

TEST_F(cExecuteTest, ADocumentWithTheExecuteBitIsStillADocument) {
    const std::string page = folder.File("page.htm");
    WriteBytes(page, "<html></html>\n");
    std::filesystem::permissions(page, std::filesystem::perms(0755));
    cExecute shell;
    EXPECT_TRUE(shell.ShellX(Utf::FromUtf8(page)));
    EXPECT_EQ(desktop.opened, std::vector<std::u16string>{Utf::FromUtf8(page)});
}

} // namespace
