#include "core/text/CodePage.h"
#include "tests/support/CliTestSupport.h"

#include <gtest/gtest.h>

using clitest::AsBrowserReadsIt;
using clitest::Program;
using clitest::RawContents;
using clitest::ReadBytes;
using clitest::U16;
using clitest::WriteBytes;

namespace {

// The page's text, markup removed (what the reader of the page sees).
std::u16string VisibleText(const std::u16string& page) {
    std::u16string text;
    bool inMarkup = false;
    for (char16_t c : page) {
        if (c == u'<')
            inMarkup = true;
        else if (c == u'>' && inMarkup)
            inMarkup = false;
        else if (!inMarkup)
            text += c;
    }
    return text;
}

} // namespace

TEST(CliPage, WholePageLooksTheSameInTheBrowser) {
    Program program;
    const std::string page = clitest::Fixture("rich.htm");
    WriteBytes(program.File("in.htm"), page);
    const auto run = program({"/FE", "in.htm", "out.htm"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::u16string in = U16(page), out = U16(ReadBytes(program.File("out.htm")));
    EXPECT_EQ(AsBrowserReadsIt(out), AsBrowserReadsIt(in));
    EXPECT_EQ(RawContents(out), RawContents(in));
    // The text outside the script is encoded: its addresses no longer stand there.
    for (const std::u16string address : {u"info@example.com", u"support@example.co.jp",
                                         u"guest@example.net", u"sales@example.com"})
        EXPECT_EQ(out.find(address), std::u16string::npos) << Utf::ToUtf8(address);
    EXPECT_NE(VisibleText(out), VisibleText(in));
    EXPECT_TRUE(ReadBytes(program.File("out.htm")).ends_with("</html>\r\n"));
}

// A percent escape already in a link target must reach the mail program as it
// was: "Hello%20there" is the subject "Hello there". (Each escape has its own
// random draws; with eight of them a broken one shows on every run.)
TEST(CliPage, PercentEscapeInALinkTargetSurvives) {
    Program program;
    const std::string page =
        "<a href=\"mailto:x@y.z?subject=Hello%20dear%20friend%2C%20how%20are%20you%3F%21\">t</a>\n";
    WriteBytes(program.File("in.htm"), page);
    ASSERT_EQ(program({"/FE", "in.htm", "out.htm"}).exitCode, 0);
    EXPECT_EQ(AsBrowserReadsIt(U16(ReadBytes(program.File("out.htm")))),
              AsBrowserReadsIt(U16(page)));
}

// The strings of "-T" get look-alikes like the addresses (ConvertDataType 3:
// both), and a "#" of the body is encoded once.
TEST(CliPage, OcrDefenceGivesTheAddressesLookAlikesAndEncodesHashOnce) {
    Program program("[Setting.OCR]\nConvertDataType=3\n");
    WriteBytes(program.File("in.htm"),
               "<p><a href=\"mailto:me@example.com\">me@example.com</a> #1 Secret</p>\n");
    WriteBytes(program.File("dic.dat"),
               "[Strings]\nData1=@\nData2=e\n[@]\n1=\"＠\"\n[e]\n1=\"е\"\n"); // Cyrillic е
    WriteBytes(program.File("strings.txt"), "Secret\n");
    const auto run = program({"/OFE", "in.htm", "out.htm", "-C", "dic.dat", "-T", "strings.txt"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::u16string shown = AsBrowserReadsIt(U16(ReadBytes(program.File("out.htm"))));
    EXPECT_NE(shown.find(u"href=\"mailto:me@example.com\""), std::u16string::npos)
        << Utf::ToUtf8(shown);
    EXPECT_NE(shown.find(u">mе＠еxamplе.com</a> #1 Sеcrеt</p>"), std::u16string::npos)
        << Utf::ToUtf8(shown);
}

TEST(CliPage, EmptyArgumentsTouchNothingAndAnEmptyFileIsCopied) {
    Program program;
    ASSERT_EQ(program({"/FE"}).exitCode, 2);
    ASSERT_EQ(program({"/FE", "in.htm"}).exitCode, 1); // in.htm is not there
    EXPECT_FALSE(std::filesystem::exists(program.File("in.htm")));
    WriteBytes(program.File("empty.htm"), "");
    ASSERT_EQ(program({"/FE", "empty.htm", "out.htm"}).exitCode, 0);
    EXPECT_EQ(ReadBytes(program.File("out.htm")), "");
}

TEST(CliPage, LineBreaksOfTheSourceAreKept) {
    Program program;
    WriteBytes(program.File("in.htm"), "<p>one</p>\n<p>two</p>\n");
    ASSERT_EQ(program({"/FE", "in.htm", "in.htm"}).exitCode, 0);
    const std::string out = ReadBytes(program.File("in.htm"));
    EXPECT_EQ(out.find('\r'), std::string::npos);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
}

// A rewritten page keeps the encoding its source was read in.
TEST(CliPage, EncodingOfTheSourceIsKept) {
    struct Case {
        const char* settings;
        std::string signature;
        const char* codePage;
    };
    const Case cases[] = {
        {"", "", "UTF-8"},
        {"", "\xEF\xBB\xBF", "UTF-8"},
        {"", "\xFF\xFE", "UTF-16LE"},
        {"[Setting.Main]\nCodePage=CP932\n", "", "CP932"},
    };
    const std::u16string page = u"<p>日本語のページ、mail@example.jp &amp; ｶﾅ</p>\r\n";
    for (const auto& c : cases) {
        Program program(c.settings);
        WriteBytes(program.File("in.htm"),
                   c.signature + CodePage::Encode(page, c.codePage, CodePage::Unencodable::Error));
        ASSERT_EQ(program({"/FE", "in.htm", "out.htm"}).exitCode, 0) << c.codePage;
        const std::string out = ReadBytes(program.File("out.htm"));
        ASSERT_TRUE(out.starts_with(c.signature)) << c.codePage;
        EXPECT_EQ(AsBrowserReadsIt(CodePage::Decode(out.substr(c.signature.size()), c.codePage)),
                  AsBrowserReadsIt(page))
            << c.codePage;
    }
}

// A look-alike is text: its markup shows as text, and in a page that declares
// no charset (or any other) no raw character outside ASCII appears.
TEST(CliPage, LookAlikesGoIntoThePageAsText) {
    Program program("[Setting.OCR]\nConvertDataType=1\n");
    const std::string page = "<p>Write to <b>me@example.com</b></p>\n";
    WriteBytes(program.File("in.htm"), page);
    WriteBytes(program.File("dic.dat"), "[Strings]\nData1=@\nData2=x\n"
                                        "[@]\n1=\"<img src=x onerror=alert(1)>\"\n[x]\n1=\"ｘ\"\n");
    for (const char* sw : {"/OFE", "/OE"}) {
        const auto run = program({sw, "in.htm", "out.htm", "-C", "dic.dat"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string out = ReadBytes(program.File("out.htm"));
        EXPECT_EQ(out.find("<img"), std::string::npos) << sw << ": " << out;
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](char c) { return c > 0; })) << out;
        EXPECT_EQ(AsBrowserReadsIt(U16(out)),
                  u"<p>Write to <b>me<img src=x onerror=alert(1)>eｘample.com</b></p>\n")
            << sw;
    }
}

// Look-alikes go only where a person reads the text: never into a form value,
// a link target (in any quoting) or a script, where they would change what is
// sent or run.
TEST(CliPage, LookAlikesGoOnlyWhereAPersonReadsTheText) {
    Program program("[Setting.OCR]\nConvertDataType=1\n");
    const std::string page = "<p title=\"me@example.com\">me@example.com</p>"
                             "<input type=hidden value=\"me@example.com\">"
                             "<a href=mailto:me@example.com>x</a>"
                             "<script>var a = \"me@example.com\";</script>\n";
    WriteBytes(program.File("in.htm"), page);
    WriteBytes(program.File("dic.dat"), "[Strings]\nData1=@\n[@]\n1=\"＠\"\n");
    for (const char* sw : {"/OFE", "/OE"}) {
        const auto run = program({sw, "in.htm", "out.htm", "-C", "dic.dat"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(AsBrowserReadsIt(U16(ReadBytes(program.File("out.htm")))),
                  u"<p title=\"me＠example.com\">me＠example.com</p>"
                  u"<input type=hidden value=\"me@example.com\">"
                  u"<a href=mailto:me@example.com>x</a>"
                  u"<script>var a = \"me@example.com\";</script>\n")
            << sw;
    }
}

// An error without a file of its own names the page the run was working on.
TEST(CliPage, AnUnknownCodePageIsReportedWithTheSource) {
    Program program("[Setting.Main]\nCodePage=NO-SUCH-PAGE\n");
    WriteBytes(program.File("in.htm"), "<p>text of a@example.com</p>\n");
    const auto run = program({"/FE", "in.htm", "out.htm"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Ventle: " + program.File("in.htm") +
                           ": the code page NO-SUCH-PAGE is not known to this system\n");
}

// A write that fails half way (here past the file size limit, as on a full
// disk) ends that page with the reason, and no temporary file is left.
TEST(CliPage, AFailedWriteEndsThePageAndLeavesNoTemporaryFile) {
    Program program;
    std::string page = "<html><body>\n";
    while (page.size() < (3 << 20))
        page += "<p>Some text to encode, line after line, me@example.com.</p>\n";
    page += "</body></html>\n";
    std::filesystem::create_directories(program.File("site"));
    WriteBytes(program.File("site/in.htm"), page);
    program.SetFileSizeLimit(1 << 20);
    struct Case {
        std::vector<std::string> args;
        std::string failed; // the file named in the error
        std::string folder; // where no temporary file may be left
    };
    for (const Case& c : std::vector<Case>{
             {{"/FE", "site/in.htm", "out.htm"}, "site/out.htm", "site"},
             {{"/OFE", "site/in.htm", "out.htm"}, "site/out.htm", "site"},
             {{"/FE", "site", "copy"}, "copy/in.htm", "copy"},
             {{"/FE", "site", "site", "-j", "2"}, "site/in.htm", "site"},
         }) {
        const auto run = program(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.args[2] << run.err;
        EXPECT_NE(run.err.find(program.File(c.failed) + ": File too large"), std::string::npos)
            << run.err;
        EXPECT_EQ(ReadBytes(program.File("site/in.htm")), page);
        for (const auto& entry : std::filesystem::directory_iterator(program.File(c.folder)))
            EXPECT_EQ(entry.path().filename(), "in.htm") << c.args[2];
    }
}

// No output of the three encodings leaves an address the check reports,
// comments and declarations included; and the whole-page encoding of its own
// output changes nothing, as in a folder run.
TEST(CliPage, EveryOutputPassesTheCheckAndASecondRunChangesNothing) {
    Program program;
    const std::string page = "<!DOCTYPE html SYSTEM \"about:legacy-compat@example.org\">\r\n"
                             "<?xml-stylesheet href=\"s.css\" title=\"web@example.org\"?>\r\n"
                             "<!-- contact: admin@example.com -->\r\n"
                             "<p>Mail info@example.com or <a href=\"mailto:a.b@example.jp\">us</a>"
                             " at <a href=\"http://ex.org/%7Euser/\">home</a>.</p>\r\n";
    WriteBytes(program.File("in.htm"), page);
    for (const char* encoding : {"/FE", "/OFE", "/E"}) {
        SCOPED_TRACE(encoding);
        ASSERT_EQ(program({encoding, "in.htm", "out.htm"}).exitCode, 0);
        const auto check = program({"--check", "out.htm"});
        EXPECT_EQ(check.exitCode, 0) << check.out << ReadBytes(program.File("out.htm"));
    }
    ASSERT_EQ(program({"/FE", "in.htm", "once.htm"}).exitCode, 0);
    ASSERT_EQ(program({"/FE", "once.htm", "twice.htm"}).exitCode, 0);
    EXPECT_EQ(ReadBytes(program.File("twice.htm")), ReadBytes(program.File("once.htm")));
}

// A page too large to be held whole for the question whether it has
// anything left to protect: the first run encodes its address, a run over
// the output copies it as it stands, block by block.
TEST(CliPage, ALargePageIsEncodedOnceAndThenCopiedAsItStands) {
    Program program;
    std::string page = "<p>Mail info@example.com.</p>\n";
    const std::string filler = "<p>The quick brown fox jumps over the lazy dog.</p>\n";
    while (page.size() < (std::size_t{17} << 20))
        page += filler;
    WriteBytes(program.File("in.htm"), page);
    ASSERT_EQ(program({"/FE", "in.htm", "once.htm"}).exitCode, 0);
    const std::string once = ReadBytes(program.File("once.htm"));
    EXPECT_EQ(once.find("info@example.com"), once.npos);
    ASSERT_EQ(program({"/FE", "once.htm", "twice.htm"}).exitCode, 0);
    EXPECT_EQ(ReadBytes(program.File("twice.htm")), once);
}

// The whole-page encoding with hidden decoys on a single page: the style
// block's hash is told, the script file stands beside the page, and a run
// over the output changes nothing.
TEST(CliPage, HiddenDecoysInTheWholePageTellTheHashAndWriteTheScriptFile) {
    Program program;
    WriteBytes(program.File("in.htm"),
               "<html><head></head><body><p>Mail <a href=\"mailto:info@example.com\">"
               "info@example.com</a></p></body></html>\n");
    const auto run = program({"/FE", "in.htm", "out.htm", "--encode-type", "7"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("style-src 'sha256-"), std::string::npos) << run.out;
    const std::string out = ReadBytes(program.File("out.htm"));
    EXPECT_NE(out.find("<span class=\"vc-h\">"), std::string::npos) << out;
    EXPECT_NE(out.find(" data-vc=\""), std::string::npos);
    EXPECT_FALSE(ReadBytes(program.File("ventlecraft.js")).empty());
    ASSERT_EQ(program({"/FE", "out.htm", "again.htm", "--encode-type", "7"}).exitCode, 0);
    EXPECT_EQ(ReadBytes(program.File("again.htm")), out);
}
