#include "core/batch/MailAddressFile.h"

#include "core/text/CodePage.h"
#include "core/text/TextFile.h"
#include "core/text/mPath.h"
#include "engine/Random.h"
#include "engine/VentleCore.h"
#include "ocr/cReplaceText.h"
#include "ocr/cSearchMA.h"
#include "tests/support/CliTestSupport.h"

#include <gtest/gtest.h>

using coretest::TemporarySettings;
using coretest::WriteBytes;

namespace {

// The address turns done the plain way: one whole-page pass per address and step.
std::u16string PassPerAddress(std::u16string page, int encodeType) {
    std::u16string addresses = cSearchMA().SearchMailAddress(page);
    VentleCore core(EnginePresets::Address(2, 1), CodePage::ProgramTwoByteRule());
    cReplaceText r;
    while (!addresses.empty()) {
        const std::u16string a = mPath::SplitFirstLine(addresses, addresses);
        core.SetOptions(EnginePresets::Address(2, 1));
        const std::u16string link = core.ConvertStrings(u"<a href=\"mailto:" + a + u"\">", u"");
        page = r.ReplaceText(page, u"href=\"mailto:" + a + u"\"", link.substr(3, link.size() - 4));
        page =
            r.ReplaceText(page, u"=\"" + a + u"\"", u"=\"" + core.ConvertStrings(a, u"") + u"\"");
        core.SetOptions(EnginePresets::Address(encodeType, 1));
        page = r.ReplaceText(page, a, core.ConvertStrings(a, u""));
    }
    return page;
}

const char16_t* Page =
    u"<p><a href=\"mailto:ann@example.com\">ann@example.com</a>, ann@example.co\r\n"
    u"<input value=\"ann@example.com\"> Ann@Example.com x.ann@example.com\r\n"
    u"a@a@a ann@example.com ann@example.co.</p>";

} // namespace

// One pass per address over the whole page, and the piecewise passes of the
// processor, draw the same references and give the same page.
TEST(MailAddressFile, SameResultAsOnePassPerAddress) {
    for (int encodeType : {2, 0, 4}) {
        TemporarySettings settings("[Setting.Main]\nEncodeType=" + std::to_string(encodeType) +
                                   "\nUseHexCode=1\n");
        const auto& folder = settings.Folder();
        WriteTextFile(folder.U16("in.htm"), Page);
        Random::FixedSeed seed(11);
        EncodeMailAddressesInFile(folder.U16("in.htm"), u"out.htm", u"", false, u"", u"");
        seed.Restart();
        EXPECT_EQ(ReadTextFile(folder.U16("out.htm")), PassPerAddress(Page, encodeType))
            << encodeType;
    }
}

// With only extra strings, the first turn is taken with an empty address: the
// href= part of an empty mailto target is rewritten.
TEST(MailAddressFile, EmptyMailtoTargetIsRewrittenInTheTurnOfTheExtraStrings) {
    TemporarySettings settings;
    const auto& folder = settings.Folder();
    WriteTextFile(folder.U16("in.htm"), u"<a href=\"mailto:\">write</a> Secret");
    WriteBytes(folder.File("extra.txt"), "Secret\n");
    Random::FixedSeed seed(5);
    EncodeMailAddressesInFile(folder.U16("in.htm"), u"out.htm", u"", false, u"",
                              folder.U16("extra.txt"));
    const std::u16string out = ReadTextFile(folder.U16("out.htm"));
    EXPECT_EQ(out.find(u"href=\"mailto:\""), std::u16string::npos) << Utf::ToUtf8(out);
    EXPECT_EQ(out.find(u"Secret"), std::u16string::npos);
    EXPECT_EQ(clitest::AsBrowserReadsIt(out), u"<a href=\"mailto:\">write</a> Secret");
}

TEST(MailAddressFile, ProgressCountsTheTurns) {
    TemporarySettings settings;
    const auto& folder = settings.Folder();
    WriteTextFile(folder.U16("in.htm"), u"a@b c@d a@b");
    std::vector<std::size_t> done;
    std::size_t total = 0;
    EncodeMailAddressesInFile(folder.U16("in.htm"), u"out.htm", u"", false, u"", u"",
                              [&](std::size_t d, std::size_t t) { done.push_back(d), total = t; });
    EXPECT_EQ(done, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_EQ(total, 3u);
}
