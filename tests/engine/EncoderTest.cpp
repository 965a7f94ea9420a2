// The character forms: what one character becomes in each output form.
#include "EngineTestSupport.h"
#include "engine/Random.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using EngineTest::Convert;
using EngineTest::Count;
using EngineTest::Options;

TEST(Encoder, InitializePropertyResetsTheSwitchesButKeepsTheForms) {
    EXPECT_EQ(VentleCore().Options(), (EngineOptions{.encodeType = 0, .convertTwoByte = true}));
    VentleCore core({.encodeType = 4,
                     .useHexCode = 2,
                     .onlyConvertHTMLTagElements = true,
                     .notConvertHTMLTag = true,
                     .convertTwoByte = false,
                     .convertINQuotes = true,
                     .insertBRTag = true});
    core.InitializeProperty();
    EXPECT_EQ(core.Options(), (EngineOptions{.encodeType = 4, .useHexCode = 2}));
}

TEST(Encoder, DeterministicForms) {
    struct Case {
        int encodeType;
        short useHexCode;
        std::u16string text;
        std::u16string expected;
    };
    const Case cases[] = {
        {0, 0, u"A", u"&#65;"},         {0, 2, u"A", u"&#x41;"},
        {0, 7, u"A", u"&#65;"}, // any other numeric form is decimal
        {0, 1, u"A", u"&#65;"}, // no percent form outside a link target
        {0, 0, u"\t", u"&#09;"},        {0, 2, u"\t", u"&#x09;"},
        {0, 2, u"\x0F", u"&#x0F;"},     {0, 0, u"<", u"&#60;"},
        {1, 0, u"<", u"&lt;"},          {1, 0, u"A", u"&#65;"},
        {1, 2, u"A", u"&#x41;"},        {1, 0, u"'", u"&#39;"},
        {1, 0, u"\u00E9", u"&eacute;"}, {1, 0, u"\u20AC", u"&#8364;"},
        {1, 0, u"@", u"&#64;"},         {2, 2, u"@", u"&#x40;"}, // "@" is always named-else-numeric
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convert({.encodeType = c.encodeType, .useHexCode = c.useHexCode}, c.text),
                  c.expected)
            << "form " << c.encodeType << "/" << c.useHexCode;
}

TEST(Encoder, OtherFormsAboveTwoAreScriptsWithNamedElseNumericCharacters) {
    for (int encodeType : {5, 8, 100})
        EXPECT_EQ(EngineTest::JoinDocumentWrites(Convert({.encodeType = encodeType}, u"<A")),
                  u"&lt;&#65;");
}

// The forms with hidden decoys write the mixed form's characters, no script:
// the decoys go in where a page's rewrite knows the place.
TEST(Encoder, HiddenDecoyFormsWriteTheMixedCharacters) {
    const std::u16string text(300, u'a');
    for (int encodeType : {6, 7}) {
        const std::u16string out = Convert({.encodeType = encodeType}, text);
        EXPECT_EQ(out.find(u"script"), out.npos);
        EXPECT_EQ(EngineTest::DecodeReferences(out, false), text);
        EXPECT_GT(Count(out, u"&"), 100u) << encodeType;
        EXPECT_LT(Count(out, u"&"), 300u) << encodeType;
    }
}

TEST(Encoder, EveryLatin1CharacterDecodesBackInTheNamedForm) {
    std::u16string text;
    for (char16_t c = 1; c < 256; ++c)
        text += c;
    const std::u16string out = Convert({.encodeType = 1}, text);
    EXPECT_EQ(EngineTest::DecodeReferences(out, false), text);
    // Except those a browser reads differently from their reference: a
    // carriage return alone and U+0080 to U+009F stay as they are.
    std::u16string kept;
    for (char16_t c : out)
        if (c == u'\r' || (c >= 0x80 && c < 0xA0))
            kept += c;
    EXPECT_EQ(kept.size(), 33u);
    EXPECT_EQ(Count(out, u"&"), text.size() - kept.size());
}

// Draws of the mixed form over many copies of one character.
struct Tally {
    int unchanged = 0, numeric = 0, named = 0;
};

Tally MixedTally(char16_t c, int encodeType, int n) {
    const std::u16string out = Convert({.encodeType = encodeType}, std::u16string(n, c));
    const std::u16string joined = encodeType > 2 ? EngineTest::JoinDocumentWrites(out) : out;
    Tally tally;
    tally.numeric = static_cast<int>(Count(joined, u"&#"));
    tally.named = static_cast<int>(Count(joined, u"&")) - tally.numeric;
    // Each character comes out as exactly one reference or as itself.
    tally.unchanged = n - tally.numeric - tally.named;
    return tally;
}

// Within five standard deviations of n draws of probability p.
void ExpectShare(int count, int n, double p) {
    const double sigma = std::sqrt(n * p * (1 - p));
    EXPECT_NEAR(count, n * p, 5 * sigma + 1) << "of " << n << ", expected share " << p;
}

TEST(Encoder, MixedFormTakesEachChoiceAThirdOfTheTime) {
    Random::FixedSeed seed(20261222);
    const int n = 3000;
    for (int encodeType : {2, 4}) {
        const Tally named = MixedTally(u'\u00E9', encodeType, n);
        ExpectShare(named.unchanged, n, 1.0 / 3);
        ExpectShare(named.numeric, n, 1.0 / 3);
        ExpectShare(named.named, n, 1.0 / 3);

        const Tally plain = MixedTally(u'a', encodeType, n);
        EXPECT_EQ(plain.named, 0);
        ExpectShare(plain.unchanged, n, 1.0 / 3);
        ExpectShare(plain.numeric, n, 2.0 / 3);
    }
}

TEST(Encoder, MixedFormNeverLeavesMarkupCharactersUnchanged) {
    Random::FixedSeed seed(7);
    const int n = 3000;
    const Tally lt = MixedTally(u'<', 2, n);
    EXPECT_EQ(lt.unchanged, 0);
    ExpectShare(lt.numeric, n, 0.5);
    ExpectShare(lt.named, n, 0.5);
    const Tally amp = MixedTally(u'&', 2, n);
    EXPECT_EQ(amp.unchanged, 0);
    ExpectShare(amp.named, n, 0.5);
}

TEST(Encoder, ScriptFormWithUnchangedCharactersStillEscapesMarkup) {
    const std::u16string out = Convert({.encodeType = 3}, u"a<b & c@d >");
    EXPECT_EQ(EngineTest::JoinDocumentWrites(out), u"a&lt;b &amp; c&#64;d >");
}

TEST(Encoder, RandomNumericFormGivesDecimalTwiceAsOftenAsHex) {
    Random::FixedSeed seed(99);
    const int n = 3000;
    const std::u16string out = Convert({.useHexCode = 3}, std::u16string(n, u'a'));
    const int hex = static_cast<int>(Count(out, u"&#x61;"));
    EXPECT_EQ(hex + static_cast<int>(Count(out, u"&#97;")), n);
    ExpectShare(hex, n, 1.0 / 3);
}

} // namespace
