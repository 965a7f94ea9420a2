#include "core/batch/LookAlikePage.h"

#include "core/batch/BatchFiles.h"
#include "core/settings/Settings.h"
#include "core/text/FileError.h"
#include "engine/Random.h"
#include "tests/core/batch/LookAlikeWhole.h"
#include "tests/support/CoreTestFiles.h"

#include <filesystem>
#include <gtest/gtest.h>

using coretest::ReadBytes;
using coretest::TemporarySettings;
using coretest::WriteBytes;

namespace {

// The page encoded in windows of window units against the whole-page
// encoding, for the same seed.
std::string ExpectTheWholePageEncoding(const TemporarySettings& settings, const std::string& page,
                                       std::size_t window,
                                       const std::u16string& customStrings = {}) {
    const auto& folder = settings.Folder();
    WriteBytes(folder.File("in.htm"), page);
    BatchOptions options = BatchOptionsOf(AppSettings(), true);
    options.customStringsFile = customStrings;
    options.dictionaryFile = folder.U16("dic.dat");
    const BatchFiles::Paths paths = BatchFiles::Resolve(folder.U16("in.htm"), u"out.htm");
    Random::FixedSeed seed(7);
    std::string windowed = coretest::WrittenOrError(
        folder.U16("out.htm"), [&] { EncodeLookAlikePage(paths, options, {}, window); });
    // A run that fails writes nothing.
    EXPECT_EQ(std::filesystem::exists(folder.File("out.htm")), !windowed.starts_with("error: "));
    std::filesystem::remove(folder.File("out.htm"));
    seed.Restart();
    const std::string expected = coretest::WrittenOrError(
        folder.U16("out.htm"), [&] { pagetest::EncodeLookAlikesWhole(paths, options); });
    EXPECT_EQ(windowed, expected) << "window " << window << ", page:\n" << page;
    return windowed;
}

// Pages where a window could end inside what the reading of the page or the
// look-alike step holds open: svg and math, raw text and the text of title,
// textarea and options, comments, templates, a tag spread over lines, and
// strings to protect that hold markup characters.
const char* const Pages[] = {
    "<p>a@b.c and a@b.c</p><p title=\"x a@b.c\">a@b.cc a@b.c</p>",
    "<title>Mail a@b.c</title><textarea>a@b.c</textarea><select><option>a@b.c</option>"
    "<option value=v>a@b.c</option></select><p>a@b.c</p>",
    "<svg><title>a@b.c</title><p>a@b.c</p></svg><math><mi>a@b.c</mi></math><p>a@b.c</p>",
    "<p>x<svg><desc>a@b.c</desc></p><b>a@b.c</b></svg><i>a@b.c</i>",
    "<script>var m = \"a@b.c\";</script><style>p{}</style><p>a@b.c</p><!-- a@b.c -->"
    "<noscript><b>a@b.c</b></noscript><template><i>a@b.c</i></template><p>a@b.c</p>",
    "<a href=\"mailto:a@b.c\" title='a@b.c'>a@b.c</a><img alt=a@b.c src=x>"
    "<p>Secret <b>Sec</b>ret a>b <i>a>b</i> &amp;a@b.c &#x61;@b.c</p>",
    "<p\r\nclass=x>a@b.c</p>\r\n<a\r\nhref=\"mailto:a@b.c\">a@b.c</a>\r\n<p>a@b.c</p>\r\n",
    "<?xml version=\"1.0\"?><p>a@b.c</p><![CDATA[a@b.c]]><p>Secret</p>",
    "<p>no address at all, only Secret and a>b</p>",
    "<p>never closed <!-- a@b.c <b>a@b.c</b>",
};

} // namespace

// However small its windows, the page reads as one: every look-alike goes
// where the whole-page step put it, drawn in the same order, and the rest
// of the page is encoded with the same draws.
TEST(LookAlikePage, WindowsGiveTheWholePageEncoding) {
    TemporarySettings settings("[Setting.OCR]\nConvertDataType=3\n");
    const auto& folder = settings.Folder();
    WriteBytes(folder.File("dic.dat"), "[Strings]\nData1=a\nData2=@\nData3=e\nData4=>\n"
                                       "[a]\n1=\"а\"\n2=\"ａ\"\n[@]\n1=\"＠\"\n[e]\n1=\"е\"\n"
                                       "[>]\n1=\"&gt;\"\n");
    WriteBytes(folder.File("strings.txt"), "Secret\na>b\n<b>\nb.c\n");
    for (const char* page : Pages)
        for (const std::size_t window : {1, 7, 40, 1 << 21})
            for (const bool strings : {false, true})
                ExpectTheWholePageEncoding(settings, page, window,
                                           strings ? folder.U16("strings.txt") : u"");
}

// A page longer than a piece of the engine's, with line breaks where pieces
// end and tags across them.
TEST(LookAlikePage, ALongPageInPiecesGivesTheWholePageEncoding) {
    TemporarySettings settings("[Setting.OCR]\nConvertDataType=1\n");
    WriteBytes(settings.Folder().File("dic.dat"), "[Strings]\nData1=a\n[a]\n1=\"а\"\n");
    std::string page;
    for (int line = 0; page.size() < (5u << 20) / 2; ++line)
        page += line % 7 == 0   ? "<a\r\nhref=\"mailto:a@b.c\">a@b.c</a>\r\n"
                : line % 5 == 0 ? "<script>\r\nvar a = 'x@y.z';\r\n</script>\r\n"
                                : "<p>Some text with x@y.z and more text around it.</p>\r\n";
    for (const std::size_t window : {4096, 1 << 21})
        ExpectTheWholePageEncoding(settings, page, window);
}

// A page without line breaks, one piece of the engine's, which it is
// handed in parts. (Cut where the file's first two megabytes end, it would
// be cut inside a script's tags.)
TEST(LookAlikePage, APageWithoutLineBreaksGivesTheWholePageEncoding) {
    TemporarySettings settings("[Setting.OCR]\nConvertDataType=1\n");
    WriteBytes(settings.Folder().File("dic.dat"), "[Strings]\nData1=a\n[a]\n1=\"а\"\n");
    std::string page = "<a href=\"mailto:a@b.c\">a@b.c</a>        ";
    while (page.size() < (3u << 20))
        page += "<script>a<b</script>a@b.c<script>x</script>x";
    for (const std::size_t window : {4096, 1 << 21})
        ExpectTheWholePageEncoding(settings, page, window);
}

// Look-alikes that would make the page grow past its limit fail the run, as
// the whole-page step did; the same look-alikes, less often, pass.
TEST(LookAlikePage, ALookAlikeTooLargeFailsAsOnTheWholePage) {
    TemporarySettings settings("[Setting.OCR]\nConvertDataType=1\n");
    WriteBytes(settings.Folder().File("dic.dat"),
               "[Strings]\nData1=a\n[a]\n1=\"" + std::string(200, 'x') + "\"\n");
    std::string often, rarely = "<p>aaaa@aaaa.aa</p>\n";
    while (often.size() < 40000)
        often += "<p>aaaa@aaaa.aa</p>\n";
    while (rarely.size() < 40000)
        rarely += "<p>Some text.</p>\n";
    EXPECT_TRUE(ExpectTheWholePageEncoding(settings, often, 1 << 21).starts_with("error: "));
    EXPECT_FALSE(ExpectTheWholePageEncoding(settings, rarely, 64).starts_with("error: "));
}
