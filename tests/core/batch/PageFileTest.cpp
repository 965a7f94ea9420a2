#include "core/batch/PageFile.h"

#include "core/settings/Settings.h"
#include "core/text/CodePage.h"
#include "core/text/TextFile.h"
#include "engine/Random.h"
#include "engine/VentleCore.h"
#include "tests/support/CliTestSupport.h"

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

// With the look-alike step the page is encoded in two passes, each half of the
// run (to a byte of the file).
TEST(PageFile, ProgressOfTwoPassesEndsOnceAtTheWholePage) {
    TemporarySettings settings("[Setting.OCR]\nConvertDataType=1\n");
    const auto& folder = settings.Folder();
    WriteTextFile(folder.U16("in.htm"), u"<a href=\"mailto:a@b.c\">a@b.c</a>");
    std::vector<int> percents;
    EncodePageFile(folder.U16("in.htm"), u"out.htm", BatchOptionsOf(AppSettings(), true),
                   [&](std::size_t done, std::size_t total) {
                       percents.push_back(static_cast<int>(done * 100 / total));
                   });
    ASSERT_EQ(percents.size(), 2u);
    EXPECT_NEAR(percents[0], 50, 3);
    EXPECT_EQ(percents[1], 100);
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
