#include "core/batch/RiskCheck.h"

#include "core/batch/AddressRewrite.h"
#include "core/batch/HtmlPlaces.h"
#include "core/text/CodePage.h"
#include "core/text/Utf.h"
#include "core/texts/Texts.h"
#include "engine/VentleCore.h"
#include "tests/support/CoreTestFiles.h"
#include "tests/support/HiddenDecoysRead.h"
#include "tests/support/PageSeen.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace {

using RiskCheck::Entry;
using RiskCheck::Method;

// Every place an address can stand in a page.
const std::u16string script = u"<script>var to = \"a@example.com\"; if (1 < 2) {}</script>";
// The script as the risk repair leaves it: the same value, no plain "@".
const std::u16string scriptRepaired =
    u"<script>var to = \"a\\u0040example.com\"; if (1 < 2) {}</script>";
const std::u16string style = u"<style>/* a@example.com */ p { color: red }</style>";
const std::u16string page =
    u"<!DOCTYPE html>\r\n<html><head><title>Mail a@example.com</title>\r\n"
    u"<meta name=\"author\" content=\"Mail a@example.com\">\r\n" +
    style + u"\r\n" + script +
    u"\r\n</head><body>\r\n"
    u"<p>Write to <a href=\"mailto:a@example.com\">a@example.com</a>.</p>\r\n"
    u"<p><a href=\"mailto:a@example.com?subject=Hi%20there\" "
    u"title=\"a@example.com\">ask</a>\r\n"
    u"<A HREF='mailto:a@example.com'>single</A>\r\n"
    u"<a href=mailto:a@example.com>unquoted</a>\r\n"
    u"<a class=x href =\r\n \"mailto:a@example.com\">spaced</a></p>\r\n"
    u"<form action=\"mailto:a@example.com\"><input type=hidden "
    u"value=a@example.com>\r\n"
    u"<textarea>a@example.com</textarea></form>\r\n"
    u"<img src=\"x.png\" alt='a@example.com'>\r\n"
    u"<!-- a@example.com -->\r\n"
    u"<p>Longer b@example.com.au, shorter b@example.com</p>\r\n"
    u"</body></html>";
const std::vector<std::u16string> addresses = {u"a@example.com", u"b@example.com",
                                               u"b@example.com.au"};

using PageSeen::Seen;

// The page with its script as the risk repair leaves it.
std::u16string WithScriptRepaired(std::u16string text) {
    return text.replace(text.find(script), script.size(), scriptRepaired);
}

// The result keeps the page's style as it stood and its script as given, and
// no address is left elsewhere in its source.
void ExpectExposedAddressesGone(std::u16string result, const std::u16string& keptScript = script) {
    for (const std::u16string& kept : {keptScript, style}) {
        const std::size_t at = result.find(kept);
        ASSERT_NE(at, result.npos) << Utf::ToUtf8(kept);
        result.erase(at, kept.size());
    }
    for (const std::u16string& address : addresses)
        EXPECT_EQ(result.find(address), result.npos) << Utf::ToUtf8(address);
}

class RiskCheckTest : public ::testing::Test {
protected:
    coretest::TemporarySettings settings;

    std::vector<Entry> Checked(const std::vector<std::u16string>& targets) {
        std::vector<Entry> entries;
        for (auto& target : targets)
            entries.push_back({target, true, target, 0});
        return entries;
    }
    std::u16string Repair(const std::u16string& text, Method method,
                          const std::vector<Entry>& entries, std::uint32_t seed = 7) {
        std::mt19937 random(seed);
        RiskCheck::RepairOptions options;
        options.method = method;
        options.store = store;
        return RiskCheck::Repair(text, entries, options, random);
    }
    cIniControl* store = nullptr;
};

TEST_F(RiskCheckTest, EncodingMethodsKeepThePageAsTheBrowserShowsIt) {
    for (const Method method : {Method::Normal, Method::Script}) {
        for (const short hex : {short{0}, short{1}, short{2}, short{3}}) {
            SCOPED_TRACE(::testing::Message() << "method " << int(method) << " hex " << hex);
            std::mt19937 random(hex);
            RiskCheck::RepairOptions options;
            options.method = method;
            options.useHexCode = hex;
            const std::u16string result =
                RiskCheck::Repair(page, Checked(addresses), options, random);
            EXPECT_EQ(Seen(result), Seen(WithScriptRepaired(page)));
            ExpectExposedAddressesGone(result, scriptRepaired);
            EXPECT_EQ(result.find(u"<script type") == result.npos, method == Method::Normal);
        }
    }
}

// The decoy methods: the browser reads the page as it was with the decoys
// hidden (the rule in its head, the script element and link data in the
// script-file form), a decoding harvester reads none of the addresses of
// its text, link texts and link targets; an XML page takes the reference form.
TEST_F(RiskCheckTest, DecoyMethodsHideTheAddressesFromDecodingHarvesters) {
    const std::u16string links = u"<html><head></head><body><p>Write to a@example.com or "
                                 u"<a href=\"mailto:b@example.com\">b@example.com</a></p>"
                                 u"<p><a href=\"mailto:a@example.com?subject=Hi\">ask</a></p>"
                                 u"</body></html>";
    const std::vector<Entry> entries = Checked({u"a@example.com", u"b@example.com"});
    for (const Method method : {Method::HiddenDecoys, Method::ScriptFile}) {
        SCOPED_TRACE(int(method));
        const std::u16string result = Repair(links, method, entries);
        EXPECT_EQ(Seen(HiddenDecoysRead::WithoutHidden(result)), Seen(links));
        const std::set<std::string> harvested = HiddenDecoysRead::Harvested(result);
        EXPECT_EQ(harvested.count("a@example.com") + harvested.count("b@example.com"), 0u)
            << Utf::ToUtf8(result);
        EXPECT_LT(result.find(u"<style>.vc-h{display:none}</style>"), result.find(u"</head>"));
        EXPECT_EQ(result.find(u" data-vc=\"") != result.npos, method == Method::ScriptFile);

        std::mt19937 random(7);
        RiskCheck::RepairOptions options;
        options.method = method;
        options.xhtml = true;
        const std::u16string xml = RiskCheck::Repair(links, entries, options, random);
        EXPECT_EQ(xml.find(u"vc-"), xml.npos) << Utf::ToUtf8(xml);
        EXPECT_EQ(Seen(xml), Seen(links));
    }
}

// The address encoder's forms 0 to 5 go through the same placement.
TEST_F(RiskCheckTest, EveryEncodeTypeKeepsThePageAsTheBrowserShowsIt) {
    for (int type = 0; type <= 5; ++type) {
        SCOPED_TRACE(type);
        VentleCore core(EnginePresets::Address(0, 1), CodePage::ProgramTwoByteRule());
        AddressForms forms;
        forms.textEncodeType = type;
        const std::u16string result = RewriteAddresses(page, addresses, core, forms);
        EXPECT_EQ(Seen(result), Seen(page));
        ExpectExposedAddressesGone(result);
    }
}

TEST_F(RiskCheckTest, DeletionReplacesEveryOccurrenceAndTakesOutMailLinkTargets) {
    const std::u16string d = RiskCheck::DeletionText;
    const std::u16string expected =
        u"<!DOCTYPE html>\r\n<html><head><title>Mail " + d +
        u"</title>\r\n<meta name=\"author\" content=\"Mail " + d + u"\">\r\n<style>/* " + d +
        u" */ p { color: red }</style>\r\n<script>var to = \"" + d +
        u"\"; if (1 < 2) {}</script>\r\n</head><body>\r\n<p>Write to <a >" + d +
        u"</a>.</p>\r\n<p><a href=\"mailto:" + d + u"?subject=Hi%20there\" title=\"" + d +
        u"\">ask</a>\r\n<A >single</A>\r\n<a >unquoted</a>\r\n<a class=x >spaced</a></p>\r\n"
        u"<form action=\"mailto:" +
        d + u"\"><input type=hidden value=" + d + u">\r\n<textarea>" + d +
        u"</textarea></form>\r\n<img src=\"x.png\" alt='" + d + u"'>\r\n<!-- " + d +
        u" -->\r\n<p>Longer " + d + u", shorter " + d + u"</p>\r\n</body></html>";
    EXPECT_EQ(Repair(page, Method::Delete, Checked(addresses)), expected);
}

TEST_F(RiskCheckTest, LookAlikesGoOnlyWhereAPersonReadsTheText) {
    VentleCore core(EnginePresets::Address(0, 0), CodePage::ProgramTwoByteRule());
    AddressForms forms;
    forms.textEncodeType = 2;
    forms.lookAlike = [](const std::u16string& text) {
        std::u16string alike = text;
        alike[alike.find(u'@')] = u'\uFF20';
        return alike;
    };
    const std::u16string result = RewriteAddresses(page, {u"a@example.com"}, core, forms);
    std::u16string expected = page;
    for (const char16_t* readable :
         {u"<title>Mail a@", u"Write to <a href=\"mailto:a@example.com\">a@", u"title=\"a@",
          u"alt='a@"}) {
        const std::size_t at = expected.find(readable);
        ASSERT_NE(at, expected.npos) << Utf::ToUtf8(readable);
        expected[at + std::u16string(readable).size() - 1] = u'\uFF20';
    }
    EXPECT_EQ(Seen(result), Seen(expected));
}

TEST_F(RiskCheckTest, AShorterAddressIsNeverRewrittenInsideALongerOne) {
    const std::u16string text = u"<a href=\"mailto:s@x.com.au\">s@x.com.au</a> s@x.com";
    // Listed shorter first, still rewritten longest first.
    const std::u16string result =
        Repair(text, Method::Delete, Checked({u"s@x.com", u"s@x.com.au"}));
    const std::u16string d = RiskCheck::DeletionText;
    EXPECT_EQ(result, u"<a >" + d + u"</a> " + d);
}

TEST_F(RiskCheckTest, TheScanListsEachAddressOnceAndSaysWhereEncodingCannotReach) {
    const std::u16string text = u"<a href=\"mailto:a@x.jp\" title=\"a@x.jp\">a@x.jp</a> a@x.jp "
                                u"a@x.jp A@x.jp &#97;&#64;x.jp <script>s@x.jp</script> s@x.jp";
    const std::vector<Entry> entries = RiskCheck::Scan(text);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Target, u"a@x.jp");
    EXPECT_EQ(entries[0].Display, u"a@x.jp - mail address shown without encoding");
    EXPECT_EQ(entries[1].Target, u"A@x.jp");
    EXPECT_EQ(entries[2].Target, u"s@x.jp");
    EXPECT_NE(entries[2].Display.find(u"(1 of them in scripts"), std::u16string::npos);
    for (const Entry& entry : entries)
        EXPECT_TRUE(entry.Checked && entry.CustomNumber == 0);
    EXPECT_TRUE(RiskCheck::Scan(u"").empty());
    EXPECT_EQ(RiskCheck::ScanSummary(2).substr(0, 20), u"The scan found 2 uns");
    // The findings speak the language of the texts.
    SetIsJapanese(true);
    EXPECT_EQ(RiskCheck::Scan(text)[0].Display, u"a@x.jp - メールアドレスを符号化せずに掲載");
    EXPECT_NE(RiskCheck::Scan(text)[2].Display.find(u"(うち 1 箇所はスクリプト内"),
              std::u16string::npos);
    EXPECT_EQ(RiskCheck::ScanSummary(2).substr(0, 11), u"スキャンの結果、2 個");
    SetIsJapanese(false);
}

TEST_F(RiskCheckTest, CustomReplacementsApplyWhenSelectedAndByPlace) {
    coretest::TempFolder folder;
    cIniControl ini(folder.U16("store.ini"));
    store = &ini;
    RiskCheck::CustomStore custom(ini);
    const int plain = custom.Add(u"Tel 03", u" [phone] ", false);
    const int converted = custom.Add(u"Secret", u"Hidden", true);
    const int unselected = custom.Add(u"Other", u"X", false);
    EXPECT_EQ(std::vector<int>({plain, converted, unselected}), std::vector<int>({1, 2, 3}));
    EXPECT_EQ(custom.Target(1), u"Tel 03");
    EXPECT_EQ(custom.Replacement(u"Tel 03"), u" [phone] ");

    std::vector<Entry> entries = {{u"", true, u"Tel 03", plain},
                                  {u"", true, u"Secret", converted},
                                  {u"", false, u"Other", unselected}};
    custom.SelectAs(entries);
    const std::u16string text = u"<p title=\"Secret\">Tel 03 Secret Other</p>";
    const std::u16string result = Repair(text, Method::Script, entries);
    EXPECT_NE(result.find(u" [phone] "), result.npos);
    EXPECT_NE(result.find(u"Other"), result.npos);
    EXPECT_EQ(result.find(u"Secret"), result.npos);
    EXPECT_NE(result.find(u"<script type"), result.npos);
    EXPECT_EQ(Seen(result), Seen(u"<p title=\"Hidden\"> [phone]  Hidden Other</p>"));

    custom.Clear();
    EXPECT_TRUE(custom.Targets().empty());
    EXPECT_EQ(Repair(text, Method::Script, entries), text);
}

TEST_F(RiskCheckTest, TheRepairIsAFunctionOfItsInputsAndTheGenerator) {
    const std::vector<Entry> entries = Checked(addresses);
    EXPECT_EQ(Repair(page, Method::Script, entries, 3), Repair(page, Method::Script, entries, 3));
    EXPECT_NE(Repair(page, Method::Script, entries, 3), Repair(page, Method::Script, entries, 4));
    std::vector<Entry> unchecked = entries;
    for (Entry& entry : unchecked)
        entry.Checked = false;
    EXPECT_EQ(Repair(page, Method::Normal, unchecked), page);
}

// Pages put together from the places the parser reads in its own way: the
// script form and the mixed form keep each page as the browser shows it.
TEST_F(RiskCheckTest, GeneratedPagesKeepTheirLookUnderEveryForm) {
    const std::vector<std::u16string> pieces = {u"<p>",
                                                u"</p>",
                                                u"a@x.jp ",
                                                u"<a href=\"mailto:a@x.jp\">",
                                                u"<a href=mailto:a@x.jp?cc=a@x.jp>",
                                                u"</a>",
                                                u"<!-- a@x.jp -->",
                                                u"<!--> a@x.jp",
                                                u"<script>var s = 'a@x.jp';</script>",
                                                u"<script><!--<script>a@x.jp</script>--></script>",
                                                u"<style>a@x.jp{}</style>",
                                                u"<title>a@x.jp &amp;</title>",
                                                u"<textarea>a@x.jp</textarea>",
                                                u"<svg><text>a@x.jp</text></svg>",
                                                u"<svg><![CDATA[a@x.jp]]></svg>",
                                                u"<select><option>a@x.jp</option></select>",
                                                u"<input value=a@x.jp>",
                                                u"<img alt='a@x.jp' title=\"a@x.jp\">",
                                                u"<xmp>a@x.jp</xmp>",
                                                u"&amp;a@x.jp",
                                                u"a < b ",
                                                u"<b data-x=\"x>a@x.jp\">",
                                                u"<table><tr><td>a@x.jp</td></tr></table>",
                                                u"<table>a@x.jp</table>",
                                                u"<iframe>a@x.jp</iframe>",
                                                u"<math><mi>a@x.jp</mi></math>",
                                                u"<B TITLE = 'a@x.jp'>a@x.jp</B>",
                                                u"<noscript>a@x.jp</noscript>",
                                                u"<template>a@x.jp</template>",
                                                u"<a href=\" mailto:a@x.jp\">",
                                                u"<p title=\"a@x.jp",
                                                u"</p title=\"a@x.jp\">",
                                                u"<a href=\"http://a@x.jp:8080/?q=a@x.jp\">",
                                                u"<a href=\"mailto:a@x.jp?subject=a@x.jp\">",
                                                u"<form action=\"mailto:a@x.jp\">",
                                                u"<?x a@x.jp?>",
                                                u"<h a='&#x3fa@x.jp;'>",
                                                u"<svg><title><b>a@x.jp</b></title></svg>",
                                                u"<svg><desc><xmp>a@x.jp</xmp></desc></svg>"};
    std::mt19937 draw(1);
    for (int n = 0; n < 400; ++n) {
        std::u16string page;
        const int count = 1 + static_cast<int>(draw() % 8);
        for (int i = 0; i < count; ++i)
            page += pieces[draw() % pieces.size()];
        for (const int type : {2, 5}) {
            VentleCore core(EnginePresets::Address(type, 1), CodePage::ProgramTwoByteRule());
            AddressForms forms;
            forms.textEncodeType = type;
            const std::u16string result = RewriteAddresses(page, {u"a@x.jp"}, core, forms);
            ASSERT_EQ(Seen(result), Seen(page)) << Utf::ToUtf8(page) << "\n" << Utf::ToUtf8(result);
        }
    }
}

TEST(HtmlPlaces, EachPlaceIsReadAsTheParserReadsIt) {
    using HtmlPlaces::Kind;
    // "@" marks the character asked about.
    const struct {
        const char16_t* page;
        Kind kind;
    } cases[] = {
        {u"<p>@</p>", Kind::Text},
        {u"<p title=\"@\">", Kind::Value},
        {u"<p title='@'>", Kind::Value},
        {u"<p title=@>", Kind::Value},
        {u"<p title = \r\n @>", Kind::Value},
        {u"<p data-x=\"a > b\" title=\"@\">", Kind::Value},
        {u"<p @>", Kind::Markup},
        {u"</p title=\"@\">", Kind::Markup},
        {u"<!-- @ -->", Kind::Comment},
        {u"<!-- -- @ -->", Kind::Comment},
        {u"<!--> @", Kind::Text},
        {u"<!DOCTYPE @>", Kind::Comment},
        {u"<?x @?>", Kind::Comment},
        {u"<title>@</title>", Kind::ReadText},
        {u"<title><b>@</title>", Kind::ReadText},
        {u"<textarea>@</textarea>", Kind::FormText},
        {u"<select><option>@</option></select>", Kind::FormText},
        {u"<select><option value=x>@</option></select>", Kind::Text},
        {u"<script>@</script>", Kind::Raw},
        {u"<SCRIPT>x</scripty>@</SCRIPT>", Kind::Raw},
        {u"<script><!--<script>--></script>@</script>", Kind::Text},
        {u"<script><!--<script></script>@--></script>", Kind::Raw},
        {u"<script><!-- x --></script>@", Kind::Text},
        {u"<style>@</style>", Kind::Raw},
        {u"<xmp>@</xmp>", Kind::Raw},
        {u"<plaintext></plaintext>@", Kind::Raw},
        {u"<noscript>@</noscript>", Kind::ReadText},
        {u"<svg><text>@</text></svg>", Kind::ReadText},
        {u"<svg><![CDATA[@]]></svg>", Kind::Raw},
        {u"<svg><plaintext>@</plaintext></svg>", Kind::ReadText},
        {u"<svg><foreignObject><plaintext>@", Kind::Raw},
        {u"<svg><desc><xmp>@</xmp></desc></svg>", Kind::Raw},
        {u"<svg><title><textarea>@</textarea></title></svg>", Kind::FormText},
        {u"<math><mi><title>@</title></mi></math>", Kind::ReadText},
        {u"<math><annotation-xml encoding=\"text/html\"><xmp>@", Kind::Raw},
        {u"<math><annotation-xml><xmp>@", Kind::ReadText},
        {u"<svg><foreignObject><![CDATA[@]]>", Kind::Raw},
        {u"<svg><foreignObject><p><![CDATA[@]]>", Kind::Comment},
        {u"<svg><g><p>x</p><xmp>@</xmp>", Kind::Raw},
        {u"<svg><font color=red><xmp>@</xmp>", Kind::Raw},
        {u"<svg/><p>@", Kind::Text},
        {u"<svg></svg><p>@", Kind::Text},
        {u"<p>&amp@", Kind::Text},
        {u"a < b @", Kind::Text},
        {u"<p title=\"x", Kind::Markup}, // a tag the page ends in is dropped
    };
    for (const auto& c : cases) {
        const std::u16string text = c.page;
        SCOPED_TRACE(Utf::ToUtf8(text));
        const std::size_t at = text.find(u'@') == text.npos ? text.size() - 1 : text.find(u'@');
        const auto regions = HtmlPlaces::Split(text);
        const HtmlPlaces::Region* region = HtmlPlaces::Holding(regions, at, at + 1);
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(region->kind, c.kind);
    }
}

// A walk of the page hands the very regions and tags a parse of it holds,
// in the same order, whatever kind of markup a tag stands among.
TEST(HtmlPlaces, AWalkHandsWhatAParseHolds) {
    const std::u16string pieces[] = {
        u"<p class=x title='a@b' data-v=\"1\">a &amp; b</p>",
        u"<A HREF=\"mailto:a@b\" href=x>m</A><a\r\nhref = mailto:a@b>n</a >",
        u"<!-- <a href=x> --><script><!--<script>--></script><a href=y></script>",
        u"<title><b>t</b></title><textarea><a></textarea><svg><title>s</title></svg>",
        u"</p title=\"<a href=x>\"><!doctype html><? x ?><b x<a=1 y=''></b>",
        u"<select><option>o</option></select><style>a{}</style>a < b <p title=\"x"};
    std::u16string page;
    for (const std::u16string& piece : pieces)
        page += piece;
    const HtmlPlaces::Parsed parsed = HtmlPlaces::Parse(page);
    std::vector<HtmlPlaces::Region> regions;
    std::vector<HtmlPlaces::Tag> tags;
    HtmlPlaces::ForEachRegion(
        page, [&](const HtmlPlaces::Region& region) { regions.push_back(region); },
        [&](const HtmlPlaces::Tag& tag) { tags.push_back(tag); });
    const auto sameRegion = [](const HtmlPlaces::Region& a, const HtmlPlaces::Region& b) {
        return a.start == b.start && a.end == b.end && a.kind == b.kind &&
               a.attribute == b.attribute && a.attributeStart == b.attributeStart;
    };
    const auto sameTag = [](const HtmlPlaces::Tag& a, const HtmlPlaces::Tag& b) {
        return a.start == b.start && a.end == b.end && a.name == b.name && a.endTag == b.endTag &&
               a.attributes.size() == b.attributes.size();
    };
    EXPECT_TRUE(std::equal(regions.begin(), regions.end(), parsed.regions.begin(),
                           parsed.regions.end(), sameRegion));
    EXPECT_TRUE(
        std::equal(tags.begin(), tags.end(), parsed.tags.begin(), parsed.tags.end(), sameTag));
    EXPECT_GT(parsed.tags.size(), 20u);
}

} // namespace

TEST_F(RiskCheckTest, AMailLinkKeepsTheLettersOfItsScheme) {
    const std::u16string page = u"<p><A HREF=MAILTO:a@example.com>x</A> "
                                u"<a href='Mailto:a@example.com'>y</a></p>";
    for (int type = 0; type <= 5; ++type) {
        SCOPED_TRACE(type);
        VentleCore core(EnginePresets::Address(0, 0), CodePage::ProgramTwoByteRule());
        AddressForms forms;
        forms.textEncodeType = type;
        const std::u16string result = RewriteAddresses(page, {u"a@example.com"}, core, forms);
        EXPECT_EQ(Seen(result), Seen(page));
        EXPECT_EQ(HtmlDecode::DecodeReferences(result, false), page);
    }
}
