#include "core/text/CodePage.h"
#include "core/text/Utf.h"
#include "tests/support/CliTestSupport.h"

#include <gtest/gtest.h>

using clitest::AsBrowserReadsIt;
using clitest::Program;
using clitest::ReadBytes;
using clitest::U16;
using clitest::WriteBytes;

namespace {

const char* LinkPage = "<p><a href=\"mailto:me@example.com\">me@example.com</a>\r\n"
                       "<input value=\"me@example.com\"> Mail me@example.com!</p>\r\n";

bool HoldsAddress(const std::string& page) {
    return page.find('@') != std::string::npos;
}

} // namespace

TEST(CliEncodeAddresses, EveryOccurrenceIsEncodedAndTheBrowserSeesThePage) {
    Program program;
    WriteBytes(program.File("in.htm"), LinkPage);
    const auto run = program({"/E", "in.htm", "out.htm"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    const std::string out = ReadBytes(program.File("out.htm"));
    EXPECT_FALSE(HoldsAddress(out)) << out;
    EXPECT_NE(out.find("<a href=\""), std::string::npos); // the markup stays readable
    EXPECT_EQ(AsBrowserReadsIt(U16(out)), AsBrowserReadsIt(U16(LinkPage)));
}

TEST(CliEncodeAddresses, QuotedPathsWithBlanksResolveAgainstTheSourceFolder) {
    Program program;
    std::filesystem::create_directory(program.File("my pages"));
    WriteBytes(program.File("my pages/in page.htm"), LinkPage);
    const auto run = program({"/E", "my pages/in page.htm", "out page.htm"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(HoldsAddress(ReadBytes(program.File("my pages/out page.htm"))));
    EXPECT_FALSE(std::filesystem::exists(program.File("out page.htm")));
}

TEST(CliEncodeAddresses, DestinationMayBeTheSource) {
    Program program;
    WriteBytes(program.File("page.htm"), LinkPage);
    ASSERT_EQ(program({"/E", "page.htm", "page.htm"}).exitCode, 0);
    EXPECT_FALSE(HoldsAddress(ReadBytes(program.File("page.htm"))));
}

TEST(CliEncodeAddresses, NothingToDoCopiesByteForByte) {
    Program program;
    const std::string page = clitest::Fixture("noaddress.htm");
    WriteBytes(program.File("in.htm"), page);
    WriteBytes(program.File("old.htm"), "to be replaced");
    ASSERT_EQ(program({"/E", "in.htm", "old.htm"}).exitCode, 0);
    EXPECT_EQ(ReadBytes(program.File("old.htm")), page);
    // Onto itself: nothing is written at all.
    const auto before = std::filesystem::last_write_time(program.File("in.htm"));
    ASSERT_EQ(program({"/E", "in.htm", "in.htm"}).exitCode, 0);
    EXPECT_EQ(std::filesystem::last_write_time(program.File("in.htm")), before);
}

TEST(CliEncodeAddresses, CustomReplacementsOfTheSettingsFile) {
    Program program("[Setting.Main]\nEncodeType=0\n"); // numeric: no character stays
    WriteBytes(program.File("in.htm"), "<p>a@b.c Tel. 0123 / Fax 0456 / Name Taro</p>\n");
    const char* store = "[CustomConvertTexts]\n1=0123\n2=0456\n3=Taro\n"
                        "[0123]\nConvertStr=(phone)\nConvertMode=0\nSelected=True\n"
                        "[0456]\nConvertStr=(fax)\nSelected=False\n"
                        "[Taro]\nConvertStr=Hanako\nConvertMode=1\nSelected=True\n";
    WriteBytes(program.File("first.ini"), "[CustomConvertTexts]\n1=Name\n[Name]\nSelected=True\n");
    WriteBytes(program.File("custom store.ini"), store);
    // A later "-S" wins over an earlier one.
    const auto run =
        program({"/E", "in.htm", "out.htm", "-S", "first.ini", "-S", "custom store.ini"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::u16string out = U16(ReadBytes(program.File("out.htm")));
    EXPECT_NE(out.find(u"Tel. (phone)"), std::u16string::npos);
    EXPECT_NE(out.find(u"Fax 0456"), std::u16string::npos); // not selected
    EXPECT_NE(out.find(u"Name "), std::u16string::npos);    // first.ini was replaced
    EXPECT_EQ(out.find(u"Hanako"), std::u16string::npos);   // converted...
    EXPECT_NE(AsBrowserReadsIt(out).find(u"Name Hanako"), std::u16string::npos); // ...alike
}

TEST(CliEncodeAddresses, OcrStepWithASmallDictionaryAndOnlyWhereAccepted) {
    Program program("[Setting.OCR]\nConvertDataType=1\n");
    WriteBytes(program.File("in.htm"), LinkPage);
    WriteBytes(program.File("dic.dat"), "[Strings]\nData1=@\n[@]\n1=\"＠\"\n");
    ASSERT_EQ(program({"/OE", "in.htm", "out.htm", "-C", "dic.dat"}).exitCode, 0);
    const std::u16string shown = AsBrowserReadsIt(U16(ReadBytes(program.File("out.htm"))));
    // The link target keeps the real address; the plain occurrences get the look-alike.
    EXPECT_NE(shown.find(u"href=\"mailto:me@example.com\""), std::u16string::npos);
    EXPECT_NE(shown.find(u">me＠example.com</a>"), std::u16string::npos);
    EXPECT_NE(shown.find(u"Mail me＠example.com!"), std::u16string::npos);

    // "/E" passes "-C" and its value over: no look-alikes.
    ASSERT_EQ(program({"/E", "in.htm", "plain.htm", "-C", "dic.dat"}).exitCode, 0);
    EXPECT_EQ(AsBrowserReadsIt(U16(ReadBytes(program.File("plain.htm")))),
              AsBrowserReadsIt(U16(LinkPage)));
}

TEST(CliEncodeAddresses, FileErrorsEndWithStatusOneAndWriteNothing) {
    Program program;
    WriteBytes(program.File("in.htm"), LinkPage);
    WriteBytes(program.File("strings.txt"), "example\n");
    struct Case {
        std::vector<std::string> args;
        std::string named; // the file the message names
    };
    const Case cases[] = {
        {{"/E", "missing.htm", "out.htm"}, program.File("missing.htm")},
        {{"/E", "in.htm", "no such folder/out.htm"}, program.File("no such folder/out.htm")},
        {{"/E", "in.htm", "out.htm", "-S", "missing.ini"}, "missing.ini"},
        {{"/OE", "in.htm", "out.htm", "-C", "missing.dat"}, "missing.dat"},
        // With a custom strings file too (it used to end silently).
        {{"/OE", "in.htm", "no such folder/out.htm", "-T", "strings.txt"},
         program.File("no such folder/out.htm")},
        {{"/OE", "in.htm", "out.htm", "-T", "missing.txt"}, "missing.txt"},
    };
    for (const auto& c : cases) {
        const auto run = program(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.named;
        EXPECT_EQ(run.err, "Ventle: " + c.named + ": No such file or directory\n");
        EXPECT_FALSE(std::filesystem::exists(program.File("out.htm")));
    }
}

TEST(CliEncodeAddresses, ShiftJisPageComesBackInShiftJis) {
    Program program("[Setting.Main]\nCodePage=CP932\n");
    const std::u16string page = u"<p>連絡は info@example.jp まで。</p>\r\n";
    WriteBytes(program.File("in.htm"),
               CodePage::Encode(page, "CP932", CodePage::Unencodable::Error));
    const auto run = program({"/E", "in.htm", "out.htm"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::u16string out = CodePage::Decode(ReadBytes(program.File("out.htm")), "CP932");
    EXPECT_NE(out.find(u"<p>連絡は "), std::u16string::npos);
    EXPECT_NE(out.find(u" まで。</p>\r\n"), std::u16string::npos);
    EXPECT_EQ(out.find(u'@'), std::u16string::npos);
    EXPECT_EQ(AsBrowserReadsIt(out), page);
}

// Data files named the Windows way are found under the program's folder,
// and their look-alikes written as references show as those characters; a
// named file that is not there is told, and the run goes on without it.
TEST(CliEncodeAddresses, DataFilesNamedTheWindowsWayAreFoundOrTold) {
    Program program("[Setting.OCR]\nConvertDataType=1\nCustomCharDicFile=dic\\my.dat\n");
    WriteBytes(program.File("in.htm"), LinkPage);
    std::filesystem::create_directory(program.File("dic"));
    WriteBytes(program.File("dic/my.dat"), "[Strings]\nData1=@\n[@]\n1=\"&#65312;\"\n");
    const auto found = program({"/OE", "in.htm", "out.htm"});
    EXPECT_EQ(found.exitCode, 0);
    EXPECT_EQ(found.err, "");
    const std::u16string shown = AsBrowserReadsIt(U16(ReadBytes(program.File("out.htm"))));
    EXPECT_NE(shown.find(u"Mail me＠example.com!"), std::u16string::npos) << Utf::ToUtf8(shown);

    WriteBytes(program.File("Ventle.ini"), "[Setting.OCR]\nConvertDataType=3\n"
                                           "CustomCharDicFile=C:\\dic\\my.dat\n"
                                           "CustomStrDataFile=strings\\gone.txt\n");
    const auto told = program({"/OE", "in.htm", "out.htm"});
    EXPECT_EQ(told.exitCode, 0);
    EXPECT_EQ(told.err, "Ventle: C:\\dic\\my.dat: the look-alike dictionary named in the settings "
                        "is not there; no look-alikes are used\nVentle: " +
                            program.File("strings/gone.txt") +
                            ": the custom strings file named in the settings is not there; its "
                            "strings are not protected\n");
}

// A page that would grow past 64 times its source (long replacements, long
// look-alikes) stops with an error that names the destination, and nothing
// is written.
TEST(CliEncodeAddresses, AResultOverTheLimitStopsAndWritesNothing) {
    Program program("[Setting.OCR]\nConvertDataType=1\n");
    std::string page = "<p><a href=\"mailto:a@b\">";
    for (int i = 0; i < 5000; ++i)
        page += "a@b aaaa ";
    page += "</a>"; // no line break: the page is as long as its text
    WriteBytes(program.File("in.htm"), page);
    const std::string longText(250, 'a'); // holds its own target
    WriteBytes(program.File("store.ini"), "[CustomConvertTexts]\n1=a\n[a]\nSelected=True\n"
                                          "ConvertMode=0\nConvertStr=" +
                                              longText + "\n");
    std::string lookAlike;
    for (int i = 0; i < 100; ++i)
        lookAlike += "ａ"; // a reference of 8 characters each
    WriteBytes(program.File("dic.dat"), "[Strings]\nData1=a\n[a]\n1=\"" + lookAlike + "\"\n");
    const std::vector<std::string> runs[] = {
        {"/E", "in.htm", "out.htm", "-S", "store.ini"},
        {"/OFE", "in.htm", "out.htm", "-C", "dic.dat"},
        {"/ORM", "in.htm", "out.htm", "-C", "dic.dat"},
    };
    const std::string limit = std::to_string(64 * page.size());
    for (const auto& args : runs) {
        const auto run = program(args);
        EXPECT_EQ(run.exitCode, 1) << args[0];
        EXPECT_EQ(run.err, "Ventle: " + program.File("out.htm") + ": the result would exceed " +
                               limit + " bytes\n");
        EXPECT_FALSE(std::filesystem::exists(program.File("out.htm")));
    }
}

// A custom replacement never works on what another one put in: a replacement
// that holds its own target, listed three times, doubles each "a" once.
TEST(CliEncodeAddresses, CustomReplacementsLeaveWhatOthersPutInAlone) {
    Program program;
    WriteBytes(program.File("in.htm"), "<p>x@y.z and a, a</p>\n");
    WriteBytes(program.File("store.ini"), "[CustomConvertTexts]\n1=a\n2=a\n3=a\n"
                                          "[a]\nSelected=True\nConvertMode=0\nConvertStr=aa\n");
    const auto run = program({"/E", "in.htm", "out.htm", "-S", "store.ini"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::u16string out = U16(ReadBytes(program.File("out.htm")));
    EXPECT_NE(out.find(u" aa, aa</p>"), std::u16string::npos) << Utf::ToUtf8(out);
}

// A single page with hidden decoys holds the style block, and the run says
// what a Content-Security-Policy must allow for it: its hash, on standard
// error when the page itself goes to standard output.
TEST(CliEncodeAddresses, HiddenDecoysTellTheStyleBlockHash) {
    Program program;
    WriteBytes(program.File("in.htm"), LinkPage);
    const std::string hash = "'sha256-d9BJFgv5LCJlFwC9GX3uHJIznefGcoD55BnQ290Wl4c='";
    const auto run = program({"/E", "in.htm", "out.htm", "--encode-type", "6"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(hash), std::string::npos) << run.out;
    EXPECT_NE(ReadBytes(program.File("out.htm")).find("<style>.vc-h{display:none}</style>"),
              std::string::npos);
    const auto piped = program({"/E", "in.htm", "-", "--encode-type", "6"});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_NE(piped.err.find(hash), std::string::npos) << piped.err;
    EXPECT_EQ(piped.out.find("sha256"), std::string::npos);
}
