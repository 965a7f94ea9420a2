// The scanner: which characters are converted, copied or handled specially.
#include "EngineTestSupport.h"
#include "engine/CharRef.h"
#include "engine/Random.h"
#include "tests/support/HtmlTree.h"

#include <gtest/gtest.h>

namespace {

using EngineTest::Convert;
using EngineTest::Count;
using EngineTest::DecodeReferences;
using EngineTest::Options;

// The decimal references of every character of text.
std::u16string Decimal(std::u16string_view text) {
    std::u16string out;
    for (char16_t c : text)
        CharRef::AppendDecimal(c, out);
    return out;
}

const Options keepTags{.notConvertHTMLTag = true};
const Options keepTagsConvertLinks{.notConvertHTMLTag = true, .convertINQuotes = true};

struct Case {
    const char* name;
    Options options;
    std::u16string text;
    std::u16string expected;
};

void ExpectCases(std::initializer_list<Case> cases) {
    for (const Case& c : cases)
        EXPECT_EQ(Convert(c.options, c.text), c.expected) << c.name;
}

TEST(Scanner, OptionTableForTheCommonSettings) {
    const std::u16string text = u"t<a title=\"@#\" href=\"h\">u#</a>";
    ExpectCases({
        {"none", {}, text, Decimal(text)},
        {"NotConvertHTMLTag", keepTags, text,
         u"&#116;<a title=\"&#64;#\" href=\"h\">&#117;&#35;</a>"},
        {"NotConvertHTMLTag, ConvertINQuotes", keepTagsConvertLinks, text,
         u"&#116;<a title=\"&#64;#\" href=\"&#104;\">&#117;&#35;</a>"},
        {"OnlyConvertHTMLTagElements",
         {.onlyConvertHTMLTagElements = true},
         text,
         u"t<a title=\"@#\" href=\"&#104;\">u#</a>"},
        {"OnlyConvertHTMLTagElements, no link",
         {.onlyConvertHTMLTagElements = true},
         u"a#b@c <i>x</i> &amp; d",
         u"a#b@c <i>x</i> &amp; d"},
    });
}

TEST(Scanner, ArmingOnHrefValues) {
    ExpectCases({
        {"mail link", keepTagsConvertLinks, u"<a href=\"mailto:u@x.jp\">x</a>",
         u"<a href=\"" + Decimal(u"mailto:u@x.jp") + u"\">&#120;</a>"},
        {"letter case is ignored", keepTagsConvertLinks, u"<A HREF=\"h\">", u"<A HREF=\"&#104;\">"},
        {"a blank before = prevents arming", keepTagsConvertLinks, u"<a href =\"h\">",
         u"<a href =\"h\">"},
        {"fragment and references in the value", keepTagsConvertLinks,
         u"<a href=\"/p?a=1&amp;b#c\">",
         u"<a href=\"" + Decimal(u"/p?a=1") + u"&amp;" + Decimal(u"b#c") + u"\">"},
        // Browsers read "&copy" before "=" in an attribute as text, and before a blank
        // as a reference.
        {"references without a semicolon in the value", keepTagsConvertLinks,
         u"<a href=\"?a&copy=1&copy b\">",
         u"<a href=\"" + Decimal(u"?a&copy=1") + u"&copy" + Decimal(u" b") + u"\">"},
        {"angle brackets in the value", keepTagsConvertLinks, u"<a href=\"<>\">y",
         u"<a href=\"&#60;&#62;\">&#121;"},
    });
}

TEST(Scanner, ArmingNeedsSixCharactersOfOutput) {
    // Form 3 copies the characters, so the output reads href= as the text does.
    const Options options{.encodeType = 3, .useHexCode = 1, .convertINQuotes = true};
    const auto written = [&](const std::u16string& text) {
        return EngineTest::JoinDocumentWrites(Convert(options, text));
    };
    EXPECT_EQ(written(u"href='mailto:a@b'"), u"href='mailto:a&#64;b'");
    EXPECT_EQ(written(u" href='mailto:a@b'"), u" href='mailto:a%40b'");
}

// The output is collected in blocks and handed on: an "href=" that the end of
// a block cuts in two still arms.
TEST(Scanner, ArmingAcrossTheEndOfAnOutputBlock) {
    const Options options{.encodeType = 3, .useHexCode = 1, .convertINQuotes = true};
    for (std::size_t prefix = 4080; prefix < 4100; ++prefix) {
        const std::u16string x(prefix, u'x');
        EXPECT_EQ(EngineTest::JoinDocumentWrites(Convert(options, x + u"href='mailto:a@b'")),
                  x + u"href='mailto:a%40b'")
            << prefix;
    }
}

// Handed to a sink, a long result comes in several parts, which joined are
// what the one string holds.
TEST(Scanner, ASinkGetsTheResultInParts) {
    std::u16string text;
    for (int i = 0; i < 3000; ++i)
        text += u"<a href=\"mailto:u@x.jp\">x</a> \r\n";
    Random::FixedSeed seed(5);
    const std::u16string whole = Convert(keepTagsConvertLinks, text);
    seed.Restart();
    VentleCore core(keepTagsConvertLinks);
    std::u16string joined;
    int parts = 0;
    core.ConvertStrings(text, u"", [&](std::u16string_view part) {
        joined += part;
        ++parts;
    });
    EXPECT_GT(parts, 1);
    EXPECT_TRUE(joined == whole);
}

TEST(Scanner, WhileMarkupIsTrackedOnlyTagsHaveLinkTargets) {
    const Options options{
        .encodeType = 3, .useHexCode = 1, .notConvertHTMLTag = true, .convertINQuotes = true};
    const auto written = [&](const std::u16string& text) {
        return EngineTest::JoinDocumentWrites(Convert(options, text));
    };
    EXPECT_EQ(written(u"<a href='mailto:a@b'>"), u"<a href='mailto:a%40b'>");
    EXPECT_EQ(written(u"see href='mailto:a@b'"), u"see href='mailto:a&#64;b'");
    EXPECT_EQ(written(u"<a title='href='>x@y'"), u"<a title='href='>x&#64;y'");
}

TEST(Scanner, PercentFormInsideLinkTargets) {
    Random::FixedSeed seed(3);
    const Options options{.useHexCode = 1, .notConvertHTMLTag = true, .convertINQuotes = true};
    const std::u16string target = u"mailto:info@example.com";
    int percent = 0;
    const int runs = 200;
    for (int run = 0; run < runs; ++run) {
        const std::u16string out = Convert(options, u"<a href=\"" + target + u"\">x</a>");
        const std::u16string value = out.substr(9, out.find(u"\">") - 9);
        ASSERT_EQ(DecodeReferences(value, true), target) << "run " << run;
        EXPECT_TRUE(value.starts_with(Decimal(u"mailto:"))) << "run " << run;
        EXPECT_EQ(Count(value, u"%40"), 1u);
        percent += static_cast<int>(Count(value, u"%"));
    }
    // Besides "@", each of the 15 other characters of the address half the time.
    EXPECT_NEAR(percent - runs, runs * 15 / 2.0, 150);
}

// In the mixed form a character of a mail link's address is kept, a decimal
// reference or a percent escape, a third of the time each.
TEST(Scanner, MixedFormInsideLinkTargets) {
    Random::FixedSeed seed(11);
    const Options options{
        .encodeType = 2, .useHexCode = 1, .notConvertHTMLTag = true, .convertINQuotes = true};
    const std::u16string link = u"<a href=\"mailto:" + std::u16string(3000, u'x') + u"\">";
    const std::u16string out = Convert(options, link);
    ASSERT_EQ(DecodeReferences(out, true), link);
    for (std::u16string_view form : {u"x", u"&#120;", u"%78"})
        EXPECT_NEAR(static_cast<int>(Count(out, form)), 1000, 100)
            << testing::PrintToString(std::string(form.begin(), form.end()));
}

// Where in the target, once its references are read, each percent escape of
// a converted link target stands.
std::vector<std::size_t> EscapedPlaces(std::u16string_view value) {
    std::vector<std::size_t> places;
    for (std::size_t at = 0, read = 0; at < value.size(); ++read) {
        if (value[at] == u'%') {
            places.push_back(read);
            at += 3;
        } else if (const auto reference = HtmlDecode::Detail::Reference(value.substr(at))) {
            at += reference->second;
        } else {
            ++at;
        }
    }
    return places;
}

// Only the address of a mailto: target, before its "?" and "#", takes the
// percent form, and there only characters that mean the same escaped: any
// other URL would be another string to scripts, selectors and crawlers.
TEST(Scanner, PercentFormOnlyInTheAddressOfAMailLink) {
    Random::FixedSeed seed(4);
    const Options options{.useHexCode = 1, .notConvertHTMLTag = true, .convertINQuotes = true};
    struct Target {
        std::u16string url;
        // Where the address starts and ends; empty when no escape may stand.
        std::size_t from = 0, to = 0;
    };
    const Target targets[] = {
        {u"https://user@ex.jp:8080/a?b=c+d&e=:f,g;h'i(j)k!l*m$n~o_p-q.r@s#t@u"},
        {u"tel:+81-3-1234"},
        {u"data:image/png;base64,iVBO"},
        {u"/~user/p@q.html"},
        {u"mailto:a.b-c_d~e@ex.jp?subject=x.y&cc=f@g#t@u", 7, 22},
        {u" MAILTO:(x)!y@z.jp#u@v", 8, 18},
    };
    for (const Target& target : targets) {
        std::u16string escaped;
        for (int run = 0; run < 100; ++run) {
            const std::u16string out = Convert(options, u"<a href=\"" + target.url + u"\">");
            const std::u16string value = out.substr(9, out.size() - 11);
            ASSERT_EQ(DecodeReferences(value, true), target.url);
            for (std::size_t place : EscapedPlaces(value)) {
                EXPECT_TRUE(place >= target.from && place < target.to)
                    << HtmlTree::ToUtf8(value) << " at " << place;
                escaped += target.url[place];
            }
        }
        EXPECT_EQ(escaped.empty(), target.to == 0) << HtmlTree::ToUtf8(target.url);
        EXPECT_EQ(escaped.find_first_not_of(u"abcdefghijklmnopqrstuvwxyz.-_~@"),
                  std::u16string::npos)
            << "percent form of a URL delimiter";
    }
}

// The browser decodes the references of a link target first and the URL
// reader its percent escapes after that, so an escape already in the target
// must still read as one once the references are decoded.
TEST(Scanner, ExistingPercentEscapesInLinkTargetsKeepTheirMeaning) {
    Random::FixedSeed seed(5);
    const std::u16string targets[] = {
        u"mailto:x@y.z?subject=Hello%20there%2C%3f",
        u"/a%2Fb/%41%2ftp://c", // "f" of an escape may also start a scheme prefix
        u"?q=%%41%4%zz%",       // only "%" and two hex digits is an escape
    };
    const auto asUrlReaderReadsIt = [](std::u16string_view value) {
        return DecodeReferences(DecodeReferences(value, false), true);
    };
    for (short useHexCode : {short{1}, short{3}})
        for (const std::u16string& target : targets)
            for (int run = 0; run < 100; ++run) {
                const Options options{
                    .useHexCode = useHexCode, .notConvertHTMLTag = true, .convertINQuotes = true};
                const std::u16string out = Convert(options, u"<a href=\"" + target + u"\">");
                const std::u16string value = out.substr(9, out.size() - 11);
                ASSERT_EQ(asUrlReaderReadsIt(value), DecodeReferences(target, true))
                    << ::testing::PrintToString(value);
            }
}

TEST(Scanner, WhatCountsAsMarkup) {
    ExpectCases({
        {"< before a blank is text", keepTags, u"a < b", u"&#97;&#32;&#60;&#32;&#98;"},
        {"< before a digit is text", keepTags, u"1<2", u"&#49;&#60;&#50;"},
        {"< before a letter opens a tag", keepTags, u"a<b>c", u"&#97;<b>&#99;"},
        {"end tag, declaration, processing instruction", keepTags, u"<!DOCTYPE html><?x?></p>q",
         u"<!DOCTYPE html><?x?></p>&#113;"},
        {"> in text is text", keepTags, u"a>b<i>c", u"&#97;&#62;&#98;<i>&#99;"},
        {"> in a quoted attribute value", keepTags, u"<img alt=\"a>b\">c",
         u"<img alt=\"a>b\">&#99;"},
        {"apostrophes and blanks around =", keepTags, u"<img alt = 'a>b' >c",
         u"<img alt = 'a>b' >&#99;"},
        {"a quote inside an unquoted value", keepTags, u"<a b=c\"d>e\">",
         u"<a b=c\"d>&#101;&#34;&#62;"},
        {"a quote not after =", keepTags, u"<a \"b>c", u"<a \"b>&#99;"},
        {"comment, its @ hidden", keepTags, u"<!-- a>b #x u@v -->c",
         u"<!-- a>b #x u&#64;v -->&#99;"},
        {"@ of a declaration hidden, of CDATA kept", keepTags,
         u"<!DOCTYPE x SYSTEM \"u@v\"><?u@v?><svg><![CDATA[u@v]]></svg>",
         u"<!DOCTYPE x SYSTEM \"u&#64;v\"><?u&#64;v?><svg><![CDATA[u@v]]></svg>"},
        {"empty comment", keepTags, u"<!-->c", u"<!-->&#99;"},
        {"script contents", keepTags, u"<script>if (a<b && c>d) x=\"@#&amp;</b>\";</script>e",
         u"<script>if (a<b && c>d) x=\"@#&amp;</b>\";</script>&#101;"},
        {"style contents", keepTags, u"<STYLE type=\"text/css\">p>a{x:'@'}</Style >e",
         u"<STYLE type=\"text/css\">p>a{x:'@'}</Style >&#101;"},
        {"scripted is no script", keepTags, u"<scripted>a</scripted>",
         u"<scripted>&#97;</scripted>"},
        {"existing references", keepTags, u"&nbsp;&amp;&#64;&#x41;&Foo1;",
         u"&nbsp;&amp;&#64;&#x41;&Foo1;"},
        {"references without a semicolon", keepTags, u"&nbsp &#64a&copyright",
         u"&nbsp&#32;&#64&#97;&copyright"},
        {"no references", keepTags, u"& &#; &#x; &;", Decimal(u"& &#; &#x; &;")},
        {"both off: nothing is markup", {}, u"<b>&amp;</b>", Decimal(u"<b>&amp;</b>")},
    });
}

TEST(Scanner, TagDepthNeverGoesBelowZero) {
    VentleCore core(keepTags);
    EXPECT_EQ(core.ConvertStrings(u">>", u""), u"&#62;&#62;");
    EXPECT_EQ(VentleCoreTestAccess::TagDepth(core), 0);
    EXPECT_EQ(core.ConvertStrings(u"<i", u""), u"<i");
    EXPECT_EQ(VentleCoreTestAccess::TagDepth(core), 1);
}

TEST(Scanner, StateCarriesOverToTheNextCall) {
    VentleCore core(keepTagsConvertLinks);
    core.ConvertStrings(u"<a title=\"x", u"");
    core.InitializeProperty();
    core.SetOptions(keepTags);
    EXPECT_EQ(core.ConvertStrings(u"y>z\">w", u""), u"y>z\">&#119;");

    core.SetOptions(keepTagsConvertLinks);
    core.ConvertStrings(u"<a href=\"m", u"");
    EXPECT_TRUE(VentleCoreTestAccess::InHrefValue(core));
    EXPECT_EQ(core.ConvertStrings(u"n\">o", u""), u"&#110;\">&#111;");
    EXPECT_FALSE(VentleCoreTestAccess::InHrefValue(core));
    EXPECT_FALSE(VentleCoreTestAccess::HrefArmed(core));
}

TEST(Scanner, SeamlessCutsFollowAGreaterThanNoReadAheadPasses) {
    const struct {
        const char* name;
        Options options;
        std::u16string text;
        std::size_t cut;
    } cases[] = {
        {"after the last >", keepTags, u"<p>ab</p>cd", 9},
        {"no >", keepTags, u"ab <p", 0},
        {"markup not followed", {}, u"<p>ab</p>cd", 0},
        {"a font's attributes end", keepTags, u"<svg><font color=\"a>b\">x", 23},
        {"a font's attributes go on", keepTags, u"<svg><font color=\"a>b", 5},
        {"an annotation-xml's go on", keepTags, u"<p><ANNOTATION-XML a='>'", 3},
        {"a font end tag reads none", keepTags, u"</font x='>", 11},
        {"in text far from specials", keepTags, u"<p>alpha beta gamma delta epsilon", 20},
        {"not near a quote", keepTags, u"<p>alpha beta gamma delta \"psilon", 3},
    };
    for (const auto& c : cases) {
        const VentleCore core(c.options);
        EXPECT_EQ(core.LastSeamlessCut(std::u16string_view(c.text)), c.cut) << c.name;
    }

    // Cut there, a page converts as in one piece.
    // (A font with a face breaks out of svg: its line break then takes a break tag.)
    const std::u16string page =
        u"<a href=\"mailto:u@x.jp?s=a>b\">u@x.jp</a><svg><font face=\"a>b\">\r\n@</font></svg>"
        u"<textarea>\r\n&amp;</textarea><a href=\"  mailto:averylongname@example.com?s=one "
        u"two three four five six\">Write to us at any time of the day or night</a>"
        u"<title>some words in a title element here</title><script>a b c d e f g h i j "
        u"k l m n o p</script>";
    const Options links{.encodeType = 2,
                        .useHexCode = 1,
                        .notConvertHTMLTag = true,
                        .convertINQuotes = true,
                        .insertBRTag = true};
    Random::FixedSeed seed(7);
    const std::u16string whole = Convert(links, page);
    for (std::size_t length = 1; length <= page.size(); ++length) {
        seed.Restart();
        VentleCore core(links);
        const std::u16string_view head = std::u16string_view(page).substr(0, length);
        const std::size_t cut = core.LastSeamlessCut(head);
        std::u16string parts = core.ConvertStrings(page.substr(0, cut), u"");
        parts += core.ConvertStrings(page.substr(cut), u"");
        EXPECT_EQ(parts, whole) << "cut at " << cut;
    }
}

TEST(Scanner, LineBreaks) {
    ExpectCases({
        {"break tag in a plain form", {.insertBRTag = true}, u"a\r\nb", u"&#97;\r\n<br />&#98;"},
        {"no break tag", {}, u"a\r\nb", u"&#97;\r\n&#98;"},
        {"line feed alone", {.insertBRTag = true}, u"a\nb", u"&#97;&#10;&#98;"},
        {"carriage return alone", {.insertBRTag = true}, u"a\rb", u"&#97;\r&#98;"},
        {"no break tag inside a tag",
         {.notConvertHTMLTag = true, .insertBRTag = true},
         u"<a\r\nhref=\"x\">\r\n",
         u"<a\r\nhref=\"x\">\r\n<br />"},
        {"no break tag inside a script",
         {.notConvertHTMLTag = true, .insertBRTag = true},
         u"<script>a\r\nb</script>",
         u"<script>a\r\nb</script>"},
    });
    const auto written = [](const Options& options, const std::u16string& text) {
        return EngineTest::JoinDocumentWrites(Convert(options, text));
    };
    EXPECT_EQ(written({.encodeType = 3, .insertBRTag = true}, u"a\r\nb"), u"a<br />b");
    EXPECT_EQ(written({.encodeType = 3}, u"a\r\nb\nc"), u"a\r\nb\nc");
}

// A page whose file breaks its lines with LF gets LF for each CR LF of its
// text wherever it stands, and nothing else changes.
TEST(Scanner, LineBreaksWrittenAsThePageHasThem) {
    const Options lf{.notConvertHTMLTag = true, .lineBreak = u"\n"};
    ExpectCases({
        {"text", lf, u"a\r\nb", u"&#97;\n&#98;"},
        {"with a break tag",
         {.notConvertHTMLTag = true, .insertBRTag = true, .lineBreak = u"\n"},
         u"a\r\nb",
         u"&#97;\n<br />&#98;"},
        {"in a tag and a comment", lf, u"<a\r\nhref=x><!--\r\n-->", u"<a\nhref=x><!--\n-->"},
        {"in a script and a style", lf, u"<script>a\r\n-->\r\n</script><style>\r\n</style>",
         u"<script>a\n-->\n</script><style>\n</style>"},
        {"a carriage return alone stays", lf, u"<script>\r</script>\r", u"<script>\r</script>\r"},
    });
}

TEST(Scanner, TwoByteCharacters) {
    ExpectCases({
        {"converted below U+8000", {}, u"\u3042\u65E5\uFF71", u"&#12354;&#26085;\uFF71"},
        {"surrogate pairs stay whole", {}, u"\U0001F600", u"\U0001F600"},
        {"code page rule", {.convertTwoByte = false}, u"A\u65E5", u"&#65;\u65E5"},
        {"surrogate pairs under the code page rule",
         {.convertTwoByte = false},
         u"\U0001F600",
         u"\U0001F600"},
        {"two-byte in a link target",
         {.notConvertHTMLTag = true, .convertINQuotes = true},
         u"<a href=\"\uFF71a\">",
         u"<a href=\"\uFF71&#97;\">"},
    });
}

// A rule whose answers a test switches, as a change of code page does.
class SwitchableRule final : public TwoByteRule {
public:
    std::string name = "wide";
    std::string Identity() const override { return name; }
    bool NeedsMoreThanOneByte(char16_t c) const override {
        return name == "wide" ? c >= 0x80 : c == u'\u3042';
    }
};

// The remembered answers are dropped when the rule's identity changes, also for
// an engine that converted under the other answers before.
TEST(Scanner, TwoByteRuleFollowsAChangeOfItsIdentity) {
    SwitchableRule rule;
    VentleCore core({.convertTwoByte = false}, rule);
    const std::u16string text = u"\u00E9\u3042";
    EXPECT_EQ(core.ConvertStrings(text, u""), text);
    rule.name = "narrow";
    EXPECT_EQ(core.ConvertStrings(text, u""), u"&#233;\u3042");
}

} // namespace

// Under a code page that holds no supplementary character, one takes one
// reference of its code point, which a browser reads as that character (in
// copied markup it is copied like any other).
TEST(Scanner, SupplementaryCharactersTakeOneReference) {
    SwitchableRule rule;
    rule.name = "narrow";
    const std::u16string text = u"a\U0001F600<p title=\"\U0001D11E\">";
    const struct {
        int encodeType;
        short useHexCode;
        std::u16string_view expected;
    } cases[] = {
        {0, 0, u"&#97;&#128512;<p title=\"\U0001D11E\">"},
        {1, 2, u"&#x61;&#x1F600;<p title=\"\U0001D11E\">"},
        {3, 0, u"a\U0001F600<p title='\U0001D11E'>"},
    };
    for (const auto& c : cases) {
        VentleCore core({.encodeType = c.encodeType,
                         .useHexCode = c.useHexCode,
                         .notConvertHTMLTag = true,
                         .convertTwoByte = false},
                        rule);
        const std::u16string out = core.ConvertStrings(text, u"");
        if (c.encodeType < 3) {
            EXPECT_EQ(out, c.expected);
            EXPECT_EQ(HtmlTree::Dump(out), HtmlTree::Dump(text));
        } else {
            EXPECT_EQ(EngineTest::JoinDocumentWrites(out), c.expected);
        }
    }
    // Half a pair stays as it is.
    VentleCore core({.convertTwoByte = false}, rule);
    EXPECT_EQ(core.ConvertStrings(u"\xD800"
                                  u"b\xDC00",
                                  u""),
              u"\xD800&#98;\xDC00");
}
