#include "tests/support/CliTestSupport.h"

#include <gtest/gtest.h>
#include <map>

namespace fs = std::filesystem;

namespace {

const char* Page = "<html><body><p>Write to <a href=\"mailto:ann@example.com\">ann@example.com"
                   "</a> or bob@example.org.</p><p>Secret</p></body></html>\n";

// A site of two pages and a picture, the page, a strings file and settings.
void WriteInputs(const clitest::Program& program) {
    fs::create_directories(program.File("site/news"));
    clitest::WriteBytes(program.File("page.htm"), Page);
    clitest::WriteBytes(program.File("site/index.html"), Page);
    clitest::WriteBytes(program.File("site/news/old.htm"), "<p>No address here.</p>\n");
    clitest::WriteBytes(program.File("site/logo.png"), std::string("\x89PNG\r\n", 6));
    clitest::WriteBytes(program.File("strings.txt"), "Secret\n");
}

// Every file of the folder but the program itself and its captured output.
std::map<std::string, std::string> Files(const clitest::Program& program) {
    std::map<std::string, std::string> files;
    const fs::path root = program.Folder().Path();
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        if (entry.is_regular_file() && entry.path() != program.Exe() && name != ".stdout" &&
            name != ".stderr")
            files[name] = clitest::ReadBytes(entry.path().string());
    }
    return files;
}

// What a run says, with its folder's own path put as "<folder>".
std::string Anywhere(std::string text, const clitest::Program& program) {
    const std::string folder = program.Folder().Path().string();
    for (std::size_t at; (at = text.find(folder)) != std::string::npos;)
        text.replace(at, folder.size(), "<folder>");
    return text;
}

} // namespace

// ventle runs every batch switch, the folder runs and the check as Ventle
// does: the same output and messages, the same exit status, the same files
// written byte for byte. "/RM" and "/ORM" alone differ after their work:
// Ventle goes on to its main window (here: that no display is there), ventle
// ends.
TEST(CliBothPrograms, EverySwitchRunsAsInTheDesktopProgram) {
    const std::string settings = "[Setting.Main]\nEncodeType=4\nUseHexCode=3\n";
    const std::vector<std::vector<std::string>> commandLines = {
        {"/E", "page.htm", "out.htm"},
        {"/E", "--encode-type", "0", "--hex-code", "2", "page.htm", "out.htm"},
        {"/OE", "page.htm", "out.htm", "-T", "strings.txt"},
        {"/FE", "page.htm", "out.htm"},
        {"/OFE", "--seed", "7", "page.htm", "out.htm", "-T", "strings.txt"},
        {"/FE", "-j", "2", "site", "out"},
        {"/E", "site", "site"},
        {"--check", "site", "page.htm"},
        {"--check", "--format", "json", "site"},
        {"--check", "--format", "sarif", "site"},
        {"/FE", "gone.htm", "out.htm"},
        {"/FE", "page.htm"},
        {"/E", "--encode-type", "9", "page.htm", "out.htm"},
        {"--chekc", "site"},
        {"--help"},
        {"--version"},
    };
    for (const auto& words : commandLines) {
        const clitest::Program desktop(settings), cli(settings, VENTLE_CLI_EXE);
        WriteInputs(desktop);
        WriteInputs(cli);
        const clitest::Run expected = desktop(words), got = cli(words);
        const std::string line = ::testing::PrintToString(words);
        EXPECT_EQ(got.exitCode, expected.exitCode) << line;
        EXPECT_EQ(Anywhere(got.out, cli), Anywhere(expected.out, desktop)) << line;
        EXPECT_EQ(Anywhere(got.err, cli), Anywhere(expected.err, desktop)) << line;
        EXPECT_EQ(Files(cli), Files(desktop)) << line;
    }
    for (const std::string removal : {"/RM", "/ORM"}) {
        const clitest::Program desktop(settings), cli(settings, VENTLE_CLI_EXE);
        WriteInputs(desktop);
        WriteInputs(cli);
        const clitest::Run removed = cli({removal, "page.htm", "out.htm"});
        EXPECT_EQ(removed.exitCode, 0) << removal;
        EXPECT_EQ(removed.err, "") << removal;
        EXPECT_EQ(desktop({removal, "page.htm", "out.htm"}).exitCode, 0) << removal;
        EXPECT_EQ(Files(cli), Files(desktop)) << removal;
    }
}

// A start that would open a window is a usage error in ventle.
TEST(CliBothPrograms, VentleOpensNoWindow) {
    const clitest::Program cli("", VENTLE_CLI_EXE);
    clitest::WriteBytes(cli.File("page.htm"), Page);
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{}, {"page.htm"}, {"/B"}}) {
        const clitest::Run run = cli(words);
        EXPECT_EQ(run.exitCode, 2) << words.size();
        EXPECT_EQ(run.err, "Ventle: this program opens no window; Ventle does (see --help)\n");
    }
}
