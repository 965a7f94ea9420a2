#include "core/startup/ModuleMain.h"

#include "core/desktop/XdgDesktop.h"
#include "core/startup/SiteCommands.h"
#include "core/text/Utf.h"
#include "core/texts/Texts.h"
#include "tests/support/CoreTestFiles.h"

#include <csignal>
#include <gtest/gtest.h>
#include <regex>
#include <set>

using namespace ModuleMain;

namespace {

struct TokenCase {
    std::u16string text;
    std::u16string token;
    std::u16string rest;
};

} // namespace

TEST(ModuleMain, NextTokenSplitsLikeTheCommandLine) {
    const TokenCase cases[] = {
        {u"in.htm out.htm", u"in.htm", u"out.htm"},
        {u"in.htm", u"in.htm", u""},
        {u"in.htm ", u"in.htm ", u""}, // a last blank stays with the argument
        {u"  x", u"", u" x"},          // two blanks give an empty argument
        {u"\"my page.htm\" out.htm", u"my page.htm", u"out.htm"},
        {u"\"my page.htm\"", u"my page.htm", u""},
        {u"\"a\"xb", u"a", u"b"}, // the character after the closing quote is skipped
        {u"\"unclosed path", u"", u"unclosed path"},
        {u"\"\" out.htm", u"", u"out.htm"},
    };
    for (const auto& c : cases) {
        std::u16string rest = u"unchanged";
        EXPECT_EQ(NextToken(c.text, rest), c.token);
        EXPECT_EQ(rest, c.rest);
    }
    std::u16string rest = u"unchanged";
    EXPECT_EQ(NextToken(u"", rest), u"");
    EXPECT_EQ(rest, u"unchanged");
}

TEST(ModuleMain, NextTokenMayWriteRestIntoItsOwnText) {
    std::u16string line = u"/E \"a b.htm\" c.htm -S s.ini";
    std::u16string words[5];
    for (auto& word : words)
        word = NextToken(line, line);
    EXPECT_EQ(words[0], u"/E");
    EXPECT_EQ(words[1], u"a b.htm");
    EXPECT_EQ(words[2], u"c.htm");
    EXPECT_EQ(words[3], u"-S");
    EXPECT_EQ(words[4], u"s.ini");
    EXPECT_EQ(line, u"");
}

TEST(ModuleMain, StripQuotesTakesOneQuoteFromEachEnd) {
    EXPECT_EQ(StripQuotes(u"\"a b\""), u"a b");
    EXPECT_EQ(StripQuotes(u"\"\"a\"\""), u"\"a\"");
    EXPECT_EQ(StripQuotes(u"\"a"), u"a");
    EXPECT_EQ(StripQuotes(u"a\""), u"a");
    EXPECT_EQ(StripQuotes(u"\""), u"");
    EXPECT_EQ(StripQuotes(u"plain"), u"plain");
}

TEST(ModuleMain, SwitchesMatchExactlyWithLetterCase) {
    EXPECT_EQ(SwitchOf(u"/E"), Switch::EncodeAddresses);
    EXPECT_EQ(SwitchOf(u"/OFE"), Switch::OcrEncodePage);
    EXPECT_EQ(SwitchOf(u"/ORM"), Switch::OcrRemoveMailto);
    EXPECT_EQ(SwitchOf(u"/B"), Switch::Agent);
    EXPECT_EQ(SwitchOf(u"--help"), Switch::Help);
    EXPECT_EQ(SwitchOf(u"/e"), Switch::None);
    EXPECT_EQ(SwitchOf(u"/E "), Switch::None);
    EXPECT_EQ(SwitchOf(u"page.htm"), Switch::None);
}

TEST(ModuleMain, OptionsAreTakenOnlyWhereTheSwitchAcceptsThem) {
    const std::vector<std::u16string> args = {u"in.htm", u"out.htm", u"-S", u"my settings.ini",
                                              u"-C",     u"dic.dat", u"-T", u"strings.txt"};
    struct Case {
        Switch batchSwitch;
        std::u16string settings, dictionary, strings;
    };
    const Case cases[] = {
        {Switch::EncodeAddresses, u"my settings.ini", u"", u""},
        {Switch::OcrEncodeAddresses, u"my settings.ini", u"dic.dat", u"strings.txt"},
        {Switch::EncodePage, u"", u"", u""},
        {Switch::OcrEncodePage, u"my settings.ini", u"dic.dat", u"strings.txt"},
        {Switch::RemoveMailto, u"", u"", u""},
        {Switch::OcrRemoveMailto, u"my settings.ini", u"dic.dat", u"strings.txt"},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseBatchArguments(c.batchSwitch, args);
        EXPECT_EQ(parsed.Source, u"in.htm");
        EXPECT_EQ(parsed.Destination, u"out.htm");
        EXPECT_EQ(parsed.SettingsFile, c.settings);
        EXPECT_EQ(parsed.DictionaryFile, c.dictionary);
        EXPECT_EQ(parsed.CustomStringsFile, c.strings);
    }
}

TEST(ModuleMain, LaterOptionWinsAndStrayWordsArePassedOver) {
    const auto a = ParseBatchArguments(Switch::OcrEncodeAddresses,
                                       {u"in.htm", u"out.htm", u"stray", u"-C", u"first.dat", u"-s",
                                        u"x", u"-C", u"second.dat", u"-T"});
    EXPECT_EQ(a.DictionaryFile, u"second.dat");
    EXPECT_EQ(a.SettingsFile, u""); // "-s" is no option
    EXPECT_EQ(a.CustomStringsFile, u"");

    const auto none = ParseBatchArguments(Switch::EncodeAddresses, {});
    EXPECT_EQ(none.Source, u"");
    EXPECT_EQ(none.Destination, u"");
}

TEST(ModuleMain, OptionsMayStandBeforeTheFilesAndTwoDashesEndThem) {
    const auto before = ParseBatchArguments(
        Switch::OcrEncodePage, {u"-C", u"dic.dat", u"in.htm", u"-T", u"s.txt", u"out"});
    EXPECT_EQ(before.Source, u"in.htm");
    EXPECT_EQ(before.Destination, u"out");
    EXPECT_EQ(before.DictionaryFile, u"dic.dat");
    EXPECT_EQ(before.CustomStringsFile, u"s.txt");

    const auto ended =
        ParseBatchArguments(Switch::EncodeAddresses, {u"--", u"-S", u"-in.htm", u"-S", u"x"});
    EXPECT_EQ(ended.Source, u"-S");
    EXPECT_EQ(ended.Destination, u"-in.htm");
    EXPECT_EQ(ended.SettingsFile, u"");
}

// An option the usage names is known to the start-up, which finds the
// switch after the options before it.
TEST(ModuleMain, EveryOptionOfTheUsageMayStandBeforeTheSwitch) {
    const std::string usage = UsageText(false);
    const std::regex option(R"((?:^|[\s\[|(])(--[a-z][a-z-]+|-[A-Za-z])(?=[\s\]|)=]))");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option);
         it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    EXPECT_TRUE(names.contains("--include") && names.contains("-S")) << usage;
    for (const std::string& name : names)
        if (SwitchOf(Utf::FromUtf8(name)) == Switch::None)
            EXPECT_NE(SiteCommands::KindOf(Utf::FromUtf8(name)), SiteCommands::OptionKind::None)
                << name;
}

// The usage is read from the text table, one paragraph a text: LF line
// breaks only, one blank line between paragraphs, none lost or empty.
TEST(ModuleMain, UsageNamesEverySwitchAndOptionInBothLanguages) {
    for (bool japanese : {true, false}) {
        const std::string usage = UsageText(japanese);
        EXPECT_EQ(usage.find('\r'), std::string::npos);
        EXPECT_EQ(usage.find("\n\n\n"), std::string::npos);
        EXPECT_TRUE(usage.ends_with("\n") && !usage.ends_with("\n\n"));
        for (const char* word : {"/E ", "/OE ", "/FE ", "/OFE ", "/RM ", "/ORM ", "/B ", "-S ",
                                 "-C ", "-T ", "--help", "--version"})
            EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
    EXPECT_NE(UsageText(true).find("使い方"), std::string::npos);
    EXPECT_NE(UsageText(false).find("Usage"), std::string::npos);
}

namespace {

struct Shown {
    int count = 0;
    Window window = Window::Agent;
    std::u16string file;
    // What the programs a window starts would inherit.
    bool brokenPipeEnds = false;
    StartWarning warning;
};
Shown shown;

int RecordWindow(int, char**, Window window, const std::u16string& file,
                 const StartWarning& warning) {
    struct sigaction pipe {};
    ::sigaction(SIGPIPE, nullptr, &pipe);
    shown = {shown.count + 1, window, file, pipe.sa_handler == SIG_DFL, warning};
    return 7;
}

// Main in this process with a window layer that only notes what it was asked
// to show.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override { shown = {}; }
    void TearDown() override {
        AppSettings().INIFilename(settingsFile_);
        SetIsJapanese(japanese_);
    }
    int Run(std::vector<std::string> words) {
        words.insert(words.begin(), "Ventle");
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        return Main(static_cast<int>(argv.size()), argv.data(),
                    {.desktop = desktop_, .windows = windows_, .settingsName = {}});
    }

    // A program without windows, as ventle is.
    void WithoutWindows() { windows_ = nullptr; }

    coretest::TempFolder folder_;

private:
    XdgDesktop desktop_;
    WindowOpener windows_ = RecordWindow;
    std::u16string settingsFile_ = AppSettings().INIFilename();
    bool japanese_ = IsJapanese();
};

} // namespace

TEST_F(StartUp, EachCommandLineStartsItsKindOfProcess) {
    coretest::WriteBytes(folder_.File("my page.htm"), "<a href=\"mailto:a@b\">a@b</a>\n");
    const std::string page = folder_.File("my page.htm");

    EXPECT_EQ(Run({}), 7); // the interactive start: the main window by default
    EXPECT_EQ(shown.window, Window::Main);
    EXPECT_TRUE(shown.brokenPipeEnds);

    EXPECT_EQ(Run({page}), 7);
    EXPECT_EQ(shown.window, Window::RiskCheck);
    EXPECT_EQ(shown.file, Utf::FromUtf8(page));
    // A path split into words by an unquoted blank is the same path.
    Run({folder_.File("my"), "page.htm"});
    EXPECT_EQ(shown.file, Utf::FromUtf8(page));

    Run({"/e", page, folder_.File("out.htm")}); // no switch: a path that names no file
    EXPECT_EQ(shown.window, Window::Main);
    EXPECT_FALSE(std::filesystem::exists(folder_.File("out.htm")));
    EXPECT_EQ(shown.count, 4);
}

TEST_F(StartUp, BatchSwitchesShowNoWindowAndRemovalGoesOn) {
    coretest::WriteBytes(folder_.File("in.htm"), "<a href=\"mailto:a@b\">a@b</a>\n");
    EXPECT_EQ(Run({"/FE", folder_.File("in.htm"), "fe.htm"}), 0);
    EXPECT_EQ(shown.count, 0);
    EXPECT_TRUE(std::filesystem::exists(folder_.File("fe.htm")));

    EXPECT_EQ(Run({"/RM", folder_.File("in.htm"), "rm.htm"}), 7);
    EXPECT_EQ(coretest::ReadBytes(folder_.File("rm.htm")), "a@b\n");
    EXPECT_EQ(shown.window, Window::Main);
    EXPECT_TRUE(shown.warning.text.empty());
}

// A removal that has nothing to work on still opens the window, with a
// warning that names the file, and the status to end with when no window
// can show it.
TEST_F(StartUp, RemovalWithoutItsSourceOpensTheWindowWithAWarning) {
    const std::string gone = folder_.File("gone.htm");
    const struct {
        std::vector<std::string> words;
        std::string err;
        int status;
    } cases[] = {
        {{"/ORM", gone, "x.htm"}, "Ventle: " + gone + ": No such file or directory\n", 1},
        {{"/RM", gone}, "Ventle: " + gone + ": No such file or directory\n", 1},
        {{"/RM"}, "Ventle: /RM needs a source and a destination\n", 2},
    };
    for (const auto& c : cases) {
        shown = {};
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Run(c.words), 7);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.substr(0, err.find("Try")), c.err);
        EXPECT_EQ(shown.window, Window::Main);
        EXPECT_EQ(shown.warning.status, c.status) << c.err;
        EXPECT_NE(shown.warning.text.find(u"mailto"), std::u16string::npos);
        if (c.status == 1)
            EXPECT_NE(shown.warning.text.find(Utf::FromUtf8(gone)), std::u16string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(folder_.File("x.htm")));
}

// A program without windows runs every batch switch; "/RM" ends after its
// work, and a start that asks for a window is a usage error.
TEST_F(StartUp, WithoutWindowsEveryWindowIsAUsageError) {
    WithoutWindows();
    coretest::WriteBytes(folder_.File("in.htm"), "<a href=\"mailto:a@b\">a@b</a>\n");
    EXPECT_EQ(Run({"/RM", folder_.File("in.htm"), "rm.htm"}), 0);
    EXPECT_EQ(coretest::ReadBytes(folder_.File("rm.htm")), "a@b\n");
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{}, {folder_.File("in.htm")}, {"/B"}}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Run(words), 2) << words.size();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "Ventle: this program opens no window; Ventle does (see --help)\n");
    }
}

// Options may come before the switch; "--" lets a file begin with "-"; an
// unknown option, or an option without a switch, is a usage error naming it.
TEST_F(StartUp, OptionsStandAroundTheSwitch) {
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(folder_.Path());
    coretest::WriteBytes("in.htm", "<p>a@b.c</p>\n");
    coretest::WriteBytes("-page.htm", "<p>a@b.c</p>\n");
    coretest::WriteBytes("my.ini", "[Setting.Main]\nEncodeType=0\n");

    EXPECT_EQ(Run({"-j", "1", "/FE", "in.htm", "fe.htm"}), 0);
    EXPECT_EQ(Run({"--settings", "my.ini", "/E", "in.htm", "e.htm"}), 0);
    EXPECT_EQ(coretest::ReadBytes("e.htm"), "<p>&#97;&#64;&#98;&#46;&#99;</p>\n");
    EXPECT_EQ(Run({"/FE", "--", "-page.htm", "-out.htm"}), 0);
    EXPECT_TRUE(std::filesystem::exists("-out.htm"));
    EXPECT_EQ(shown.count, 0);

    EXPECT_EQ(Run({"--", "-page.htm"}), 7);
    EXPECT_EQ(shown.window, Window::RiskCheck);
    EXPECT_EQ(shown.file, u"-page.htm");
    EXPECT_EQ(Run({"in.htm"}), 7);
    EXPECT_EQ(shown.file, u"in.htm");

    const struct {
        std::vector<std::string> words;
        std::string error;
    } usageErrors[] = {
        {{"--chekc", "site"}, "unknown option --chekc"},
        {{"-j", "4", "in.htm"}, "-j needs a switch"},
        {{"/FE", "-x", "in.htm", "x.htm"}, "unknown option -x"},
        {{"--check", "-x", "in.htm"}, "unknown option -x"},
    };
    for (const auto& c : usageErrors) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Run(c.words), 2) << c.error;
        EXPECT_TRUE(
            ::testing::internal::GetCapturedStderr().starts_with("Ventle: " + c.error + "\n"))
            << c.error;
    }
    EXPECT_EQ(shown.count, 2);
    EXPECT_FALSE(std::filesystem::exists("x.htm"));
    std::filesystem::current_path(cwd);
}
