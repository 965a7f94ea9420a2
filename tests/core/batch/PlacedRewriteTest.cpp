#include "core/batch/PlacedRewrite.h"

#include "core/batch/AddressRewrite.h"
#include "core/batch/RiskCheck.h"
#include "core/settings/cIniControl.h"
#include "core/text/CodePage.h"
#include "core/text/Utf.h"
#include "engine/Random.h"
#include "engine/VentleCore.h"
#include "tests/support/CliTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Addresses in every place, a longer address holding a shorter one, values
// in each quote and a custom target that holds its own replacement's text.
const char16_t* Places =
    u"<p title=\"sales@example.com\">Write to sales@example.com.au or "
    u"<a href=mailto:sales@example.com>sales@example.com</a>, "
    u"<A HREF='MAILTO:info@example.com'>info@example.com</A>.</p>\r\n"
    u"<img alt='info@example.com' src=x.png><input value=sales@example.com>\r\n"
    u"<title>guest@example.net</title><!-- guest@example.net --> Secret code\r\n";

const std::vector<std::u16string> Targets = {u"sales@example.com",     u"info@example.com",
                                             u"sales@example.com.au",  u"guest@example.net",
                                             u"support@example.co.jp", u"Secret"};

// A look-alike that needs no dictionary: the small letter e as Cyrillic.
std::u16string LookAlike(const std::u16string& text) {
    std::u16string alike = text;
    for (char16_t& c : alike)
        if (c == u'e')
            c = u'\u0435';
    return alike;
}

} // namespace

// The rewrite of a page under a fixed seed, in every form with and without
// look-alikes, with removal and with custom replacements, gives the very bytes
// it gave when they were recorded: a change to how the rewrite is made must
// not change what it makes.
TEST(PlacedRewrite, AFixedSeedRunGivesTheRecordedPages) {
    coretest::TemporarySettings settings;
    const std::u16string page =
        Utf::FromUtf8(clitest::Fixture("rich.htm")) + Places + Places + Places;
    cIniControl store(settings.Folder().U16("store.ini"));
    RiskCheck::CustomStore custom(store);
    custom.Select(custom.Add(u"code", u"code and more code", true), true);
    custom.Select(custom.Add(u"Write to", u"Mail <b>", false), true);

    std::u16string all;
    for (int type = 0; type <= 5; ++type)
        for (int variant = 0; variant < 3; ++variant) {
            const Random::FixedSeed seed(static_cast<std::uint32_t>(100 + 3 * type + variant));
            VentleCore core(EnginePresets::Address(type, 1), CodePage::ProgramTwoByteRule());
            AddressForms forms;
            forms.textEncodeType = type;
            if (variant == 1)
                forms.lookAlike = LookAlike;
            if (variant == 2)
                forms.removal = u"[gone]";
            PlacedRewrite::Passes passes;
            std::u16string text = RewriteAddresses(page, Targets, core, forms, {}, &passes);
            if (variant == 0)
                text =
                    RiskCheck::ApplyCustomReplacements(std::move(text), store, core, type, &passes);
            all += u"== " + Utf::FromUtf8(std::to_string(type * 3 + variant)) + u"\n" + text;
        }
    // A change of the engine's forms or draws that is meant changes the
    // recording too: it is this test's text, written to the fixture again.
    const std::string made = Utf::ToUtf8(all);
    const std::string recorded = clitest::Fixture("placed-rewrite-seeded.txt");
    const auto differ = std::mismatch(made.begin(), made.end(), recorded.begin(), recorded.end());
    const auto at = static_cast<std::size_t>(differ.first - made.begin());
    EXPECT_TRUE(made == recorded) << "the pages differ from byte " << at
                                  << " on: " << made.substr(at > 40 ? at - 40 : 0, 120);
}

// A rewrite handed on in pieces is the whole result: the pieces are runs of
// the page and the mends in order, also around a stretch longer than a run.
TEST(PlacedRewrite, PiecesMakeTheWholeResult) {
    const std::u16string page = Places + std::u16string(70000, u'x') + Places + Places;
    const PlacedRewrite::Mender mender = [](std::size_t target, const PlacedRewrite::Spot& spot) {
        if (spot.linkTarget)
            return std::optional(PlacedRewrite::Mend{u"(link)", PlacedRewrite::Mend::Span::Value});
        return std::optional(PlacedRewrite::Mend{u"[" + Targets[target] + u"]"});
    };
    for (const std::u16string& text : {page, std::u16string(u"no target here")}) {
        std::u16string joined;
        std::size_t pieces = 0;
        PlacedRewrite::Planned(text, Targets, mender).WriteTo([&](std::u16string_view piece) {
            joined += piece;
            ++pieces;
        });
        EXPECT_EQ(joined, PlacedRewrite::Rewrite(text, Targets, mender));
        EXPECT_LE(pieces, 8u);
    }
}
