#include "core/batch/PageFile.h"

#include "core/batch/BatchFiles.h"
#include "core/settings/Settings.h"
#include "core/text/CodePage.h"
#include "core/text/TextFile.h"
#include "engine/Random.h"
#include "engine/VentleCore.h"
#include "tests/support/CliTestSupport.h"
#include "tests/support/HtmlDecode.h"
#include "tests/support/PageInUtf16.h"

#include <algorithm>
#include <gtest/gtest.h>

using coretest::TemporarySettings;

// A long page is encoded in line-aligned steps so that its progress shows; the
// result is the one of a single conversion, even where a line that begins a
// step would start with href= inside a tag.
TEST(PageFile, StepwiseConversionGivesTheSingleConversion) {
    TemporarySettings settings;
    const auto& folder = settings.Folder();
    const std::u16string fixture = clitest::U16(clitest::Fixture("rich.htm"));
    std::u16string page =
        u"<a\r\n" + std::u16string(1 << 20, u'x') + u"\r\nhref=\"mailto:a@b.c\">t</a>\r\n";
    while (page.size() < (3u << 20))
        page += fixture;
    WriteTextFile(folder.U16("in.htm"), page, nullptr, true);
    page = ReadTextFile(folder.U16("in.htm"));

    Random::FixedSeed seed(3);
    std::vector<std::size_t> progress;
    EncodePageFile(folder.U16("in.htm"), u"out.htm", BatchOptionsOf(AppSettings()),
                   [&](std::size_t done, std::size_t) { progress.push_back(done); });
    seed.Restart();
    VentleCore core(EnginePresets::WholePage, CodePage::ProgramTwoByteRule());
    EXPECT_TRUE(ReadTextFile(folder.U16("out.htm")) == core.ConvertStrings(page, u""));
    // Progress counts the bytes of the file, read as the page is converted.
    EXPECT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.back(), std::filesystem::file_size(folder.File("in.htm")));
}

// A page without line breaks, too long to hold before its draws are known,
// is read twice and converted in parts: the result of a single conversion
// seeded from the whole page, in UTF-8 and in UTF-16 files alike.
TEST(PageFile, PageWithoutLineBreaksGivesTheSingleConversion) {
    TemporarySettings settings;
    const auto& folder = settings.Folder();
    std::u16string fixture =
        clitest::U16(clitest::Fixture("rich.htm")) + u"<svg><font face=\"a>b\">\u00E9</font></svg>";
    std::replace(fixture.begin(), fixture.end(), u'\r', u' ');
    std::replace(fixture.begin(), fixture.end(), u'\n', u' ');
    std::u16string page;
    while (page.size() < (5u << 20))
        page += fixture;
    const BatchOptions options = BatchOptionsOf(AppSettings());
    const TextFormat utf16{"UTF-16LE", u"\r\n"};
    for (const TextFormat* format : {static_cast<const TextFormat*>(nullptr), &utf16}) {
        WriteTextFile(folder.U16("in.htm"), page, format, true);
        EncodePageFile(folder.U16("in.htm"), u"out.htm", options);
        Random::FixedSeed seed(Random::ContentSeed(page, "/FE", options.seed));
        VentleCore core(EnginePresets::WholePage, CodePage::ProgramTwoByteRule());
        EXPECT_TRUE(ReadTextFile(folder.U16("out.htm")) == core.ConvertStrings(page, u""))
            << (format ? "UTF-16" : "UTF-8");
    }
}

// With the look-alike step the page is read three times, each a third of the
// run (to a byte of the file).
TEST(PageFile, ProgressOfThreeReadingsEndsOnceAtTheWholePage) {
    TemporarySettings settings("[Setting.OCR]\nConvertDataType=1\n");
    const auto& folder = settings.Folder();
    WriteTextFile(folder.U16("in.htm"), u"<a href=\"mailto:a@b.c\">a@b.c</a>");
    std::vector<int> percents;
    EncodePageFile(folder.U16("in.htm"), u"out.htm", BatchOptionsOf(AppSettings(), true),
                   [&](std::size_t done, std::size_t total) {
                       percents.push_back(static_cast<int>(done * 100 / total));
                   });
    ASSERT_EQ(percents.size(), 3u);
    EXPECT_NEAR(percents[0], 33, 3);
    EXPECT_NEAR(percents[1], 67, 3);
    EXPECT_EQ(percents[2], 100);
}

// The addresses the written page still shows are read from it in the page's
// own encoding, as it was written.
TEST(PageFile, AddressesLeftPlainAreReadInThePageEncoding) {
    TemporarySettings settings;
    const auto& folder = settings.Folder();
    coretest::WriteBytes(folder.File("in.htm"),
                         CodePage::Encode(u"<meta charset=shift_jis><p>日本語 b@example.com</p>"
                                          u"<script>var m = 'a@example.com';</script>\n",
                                          "CP932", CodePage::Unencodable::Error));
    EncodePageFile(folder.U16("in.htm"), u"out.htm", BatchOptionsOf(AppSettings()));
    EXPECT_EQ(AddressesLeftPlain(folder.U16("in.htm"), u"out.htm"),
              std::vector<std::u16string>{u"a@example.com"});
}

// A page is written back in the encoding it is read in, and a browser,
// deciding each file's encoding on its own, reads the text of the page from
// what was written. An ISO-2022-JP page that ends in its two-byte mode is
// written back ending in ASCII, which reads as the same text; one whose
// characters all became references is ASCII, which reads the same in the
// code page it is then taken to be in.
TEST(PageFile, PagesReadBackInTheirOwnEncoding) {
    TemporarySettings settings("[Setting.Main]\nCodePage=CP932\n");
    const auto& folder = settings.Folder();
    const struct {
        const char* name;
        std::string page;
        const char* encoding;
        const char* written; // the output's encoding, as a browser decides it
        const char* end;     // how the output's bytes end
    } cases[] = {
        {"undeclared ISO-2022-JP", "<!--\x1B$B$3$s\x1B(B--><p>a@b.c</p>\n", "ISO-2022-JP",
         "ISO-2022-JP", "</p>\n"},
        {"ends in the two-byte mode", "<html><head><SSSS\x1B$BSt", "ISO-2022-JP", "ISO-2022-JP",
         "St\x1B(B\n"},
        {"all references", "<p>a@b.c \x1B$B$3\x1B(B", "ISO-2022-JP", "CP932", ";\n"},
        {"fallback Shift_JIS", "<p>\x82\xA0 a@b.c</p>\n", "CP932", "CP932", "</p>\n"},
        {"declared latin1", "<meta charset=latin1><p>\xE9 a@b.c</p>", "CP1252", "CP1252", "</p>\n"},
    };
    for (const auto& c : cases) {
        coretest::WriteBytes(folder.File("in.htm"), c.page);
        const Random::FixedSeed seed(7);
        EncodePageFile(folder.U16("in.htm"), u"out.htm", BatchOptionsOf(AppSettings()));
        const auto read = [&](const char* name, const char* encoding) {
            TextFormat format;
            const std::u16string text = ReadPageFile(
                folder.U16(name), BatchFiles::ReadingOfPage(folder.U16(name)), &format);
            EXPECT_EQ(format.encoding, encoding) << c.name << ": " << name;
            return HtmlDecode::DecodeReferences(text, false);
        };
        EXPECT_TRUE(read("out.htm", c.written) == read("in.htm", c.encoding)) << c.name;
        EXPECT_TRUE(coretest::ReadBytes(folder.File("out.htm")).ends_with(c.end)) << c.name;
    }
}

// A page read and written in UTF-8 is encoded from its bytes, without the
// UTF-16 text: the file written is the one the UTF-16 scan gives, whatever
// its line breaks, signature and characters, also where a character or a
// CR LF straddles the blocks the page is read in.
TEST(PageFile, Utf8PageGivesTheBytesOfTheUtf16Scan) {
    TemporarySettings settings;
    const auto& folder = settings.Folder();
    std::string large;
    while (large.size() < (3u << 20))
        large +=
            "<p title=\"\xC3\xA9t\xC3\xA9\">\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x98\x80 caf\xC3\xA9"
            " <a href=\"mailto:x@y.z\">x@y.z</a></p>\r\n";
    const std::string cases[] = {
        "<p>a@b.c</p>\n<p>two</p>\n",
        "<p>a@b.c</p>\r\n<p>two</p>",
        "<p>a@b.c</p>\r<p>two</p>\r\r",
        "\n\r\n\r<p>mixed</p>\r\n<p>lines</p>\n\r<p>here</p>\n\n\n",
        "\xEF\xBB\xBF<p>signed \xE2\x82\xAC</p>\n",
        "\r\n\xEF\xBB\xBF<p>a signature's bytes after a blank line</p>\n",
        "<?xml version=\"1.0\"?>\n<html><p>&nbsp;\xC2\xA0\xC3\xBF\xC2\x85</p></html>\n",
        "<svg><font color=\"r\"><title>\xE2\x80\x94</title></font></svg>\n<script>a<b</script>\n",
        large,
    };
    for (const std::string& page : cases) {
        coretest::WriteBytes(folder.File("in.htm"), page);
        Random::FixedSeed seed(7);
        EncodePageFile(folder.U16("in.htm"), u"out.htm", BatchOptionsOf(AppSettings()));
        seed.Restart();
        pagetest::EncodeInUtf16(folder.U16("in.htm"), folder.U16("expected.htm"),
                                BatchFiles::ReadingOfPage(folder.U16("in.htm")),
                                BatchFiles::IsXhtmlPage);
        EXPECT_TRUE(coretest::ReadBytes(folder.File("out.htm")) ==
                    coretest::ReadBytes(folder.File("expected.htm")))
            << page.substr(0, 60);
    }
}

// A page that is not valid UTF-8 fails as before, naming the line of the
// byte, and leaves the destination as it was.
TEST(PageFile, Utf8PageThatDoesNotDecodeFailsAsBefore) {
    TemporarySettings settings;
    const auto& folder = settings.Folder();
    std::string page(2u << 20, 'x');
    page += "\n<p>\xC3(</p>\n";
    coretest::WriteBytes(folder.File("in.htm"), page);
    coretest::WriteBytes(folder.File("out.htm"), "kept");
    std::string expected;
    try {
        ReadPageFile(folder.U16("in.htm"), BatchFiles::ReadingOfPage(folder.U16("in.htm")));
    } catch (const FileError& error) {
        expected = error.what();
    }
    ASSERT_FALSE(expected.empty());
    try {
        EncodePageFile(folder.U16("in.htm"), u"out.htm", BatchOptionsOf(AppSettings()));
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.what(), expected);
    }
    EXPECT_EQ(coretest::ReadBytes(folder.File("out.htm")), "kept");
}

// The page read from UTF-8 bytes gives the text the same page stored in
// UTF-16 gives, which goes through the UTF-16 scan: with the look-alike step
// too, whose second pass writes the page.
TEST(PageFile, Utf8AndUtf16PagesGiveTheSameText) {
    TemporarySettings settings("[Setting.OCR]\nConvertDataType=1\n");
    const auto& folder = settings.Folder();
    const std::u16string page = u"<p>Write to info@example.com, caf\u00E9 \u65E5\u672C</p>\r\n"
                                u"<a href=\"mailto:info@example.com\">info@example.com</a>";
    WriteTextFile(folder.U16("in8.htm"), page, nullptr, true);
    const TextFormat utf16{"UTF-16LE", u"\r\n"};
    WriteTextFile(folder.U16("in16.htm"), page, &utf16, true);
    for (const bool ocrDefence : {false, true}) {
        Random::FixedSeed seed(5);
        EncodePageFile(folder.U16("in8.htm"), u"out8.htm",
                       BatchOptionsOf(AppSettings(), ocrDefence));
        seed.Restart();
        EncodePageFile(folder.U16("in16.htm"), u"out16.htm",
                       BatchOptionsOf(AppSettings(), ocrDefence));
        EXPECT_TRUE(ReadTextFile(folder.U16("out8.htm")) == ReadTextFile(folder.U16("out16.htm")))
            << ocrDefence;
    }
}
