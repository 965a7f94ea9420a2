#include "core/batch/HiddenDecoys.h"

#include "core/batch/ExposedAddresses.h"
#include "core/batch/MailAddressFile.h"
#include "core/settings/Settings.h"
#include "core/text/TextFile.h"
#include "engine/EngineOptions.h"
#include "tests/support/CliTestSupport.h"
#include "tests/support/HiddenDecoysRead.h"
#include "tests/support/HtmlDecode.h"
#include "tests/support/PageSeen.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>

using coretest::TemporarySettings;
using HiddenDecoysRead::Harvested;
using HiddenDecoysRead::WithoutHidden;

namespace {

const std::vector<std::string> Addresses = {"ann@example.com", "bob.smith@mail.example.org",
                                            "c@d.io"};

// Addresses in body text, in link texts and in link targets.
const std::u16string Page =
    u"<!DOCTYPE html>\r\n<html><head><title>Contact</title></head><body>\r\n"
    u"<p>Write to ann@example.com or <a href=\"mailto:bob.smith@mail.example.org\">"
    u"bob.smith@mail.example.org</a>.</p>\r\n"
    u"<p><a href='mailto:c@d.io'><b>c@d.io</b></a></p></body></html>\r\n";

using Processor = bool (*)(const std::u16string&, const std::u16string&, const BatchOptions&,
                           const ProgressCallback&, const std::optional<std::u16string>&);

std::u16string Encoded(int encodeType, const std::u16string& page,
                       const std::u16string& name = u"in.html",
                       Processor processor = EncodeMailAddressesInFile) {
    TemporarySettings settings("[Setting.Main]\nEncodeType=" + std::to_string(encodeType) +
                               "\nUseHexCode=1\n");
    const auto& folder = settings.Folder();
    WriteTextFile(folder.U16(Utf::ToUtf8(name)), page);
    processor(folder.U16(Utf::ToUtf8(name)), u"out.html", BatchOptionsOf(AppSettings()), {},
              std::nullopt);
    return ReadTextFile(folder.U16("out.html"));
}

// The same with the whole page encoded around the addresses.
std::u16string PageEncoded(int encodeType, const std::u16string& page) {
    return Encoded(encodeType, page, u"in.html", EncodePageFileWithDecoys);
}

} // namespace

// The harvester can fail: it reads every address of the reference forms,
// and none behind the decoys, in text, link texts or link targets.
TEST(HiddenDecoys, DecodingHarvesterFindsNoAddressBehindTheDecoys) {
    for (const int encodeType : {0, 1, 2, 6, 7}) {
        const std::set<std::string> found = Harvested(Encoded(encodeType, Page));
        for (const std::string& address : Addresses)
            EXPECT_EQ(found.count(address), HasHiddenDecoys(encodeType) ? 0u : 1u)
                << encodeType << " " << address;
    }
    // A link with header fields: its address takes the link target's form,
    // the fields stay as they were written.
    const std::u16string fielded =
        u"<p><a href=\"mailto:ann@example.com?subject=Hi%20there&amp;body=x\">write</a></p>\r\n";
    for (const int encodeType : {6, 7}) {
        const std::u16string out = Encoded(encodeType, fielded);
        EXPECT_EQ(Harvested(out).count(Addresses[0]), 0u) << Utf::ToUtf8(out);
        EXPECT_NE(out.find(u"%40"), out.npos) << Utf::ToUtf8(out);
        EXPECT_NE(out.find(u"?subject=Hi%20there&amp;body=x\">write</a>"), out.npos);
        EXPECT_EQ(PageSeen::Seen(WithoutHidden(out)), PageSeen::Seen(fielded));
    }
    for (const int encodeType : {6, 7}) {
        const std::set<std::string> found = Harvested(PageEncoded(encodeType, Page));
        for (const std::string& address : Addresses)
            EXPECT_EQ(found.count(address), 0u) << "whole page " << encodeType << " " << address;
    }
}

// The whole-page encoding around the decoys: the browser reads the original
// page, the text around the addresses is encoded too, the rule stands once
// and the same page gives the same bytes.
TEST(HiddenDecoys, WholePageEncodingKeepsTheDecoysInsideTheAddresses) {
    const std::u16string page =
        Page + u"<p title=\"ann@example.com\">Write</p><script>var a = 1;</script>\r\n";
    const std::u16string out = PageEncoded(6, page);
    EXPECT_TRUE(HiddenDecoys::Holds(out));
    EXPECT_EQ(PageSeen::Seen(WithoutHidden(out)), PageSeen::Seen(page));
    EXPECT_EQ(out.find(u">Write<"), out.npos) << Utf::ToUtf8(out);
    EXPECT_NE(out.find(u"<script>var a = 1;</script>"), out.npos);
    EXPECT_EQ(out.find(HiddenDecoys::StyleBlock()), out.rfind(HiddenDecoys::StyleBlock()));
    EXPECT_EQ(PageEncoded(6, page), out);

    const std::u16string scripted = PageEncoded(7, page);
    EXPECT_TRUE(HiddenDecoys::HoldsLinkData(scripted));
    EXPECT_NE(scripted.find(HiddenDecoys::ScriptElement(HiddenDecoys::ScriptName)), out.npos);
}

// With the decoys hidden the browser reads the original page, the places
// where markup cannot stand in the reference form; the rule stands once at
// the end of the head; the same page gives the same bytes, and a second run
// over the result changes nothing.
TEST(HiddenDecoys, PageReadsTheSameAndOneStyleBlockHidesTheDecoys) {
    const std::u16string page =
        Page + u"<p title=\"ann@example.com\">x</p><textarea>ann@example.com</textarea>"
               u"<script>var a = 'ann@example.com';</script>\r\n";
    const std::u16string out = Encoded(6, page);
    EXPECT_TRUE(HiddenDecoys::Holds(out));
    EXPECT_EQ(PageSeen::Seen(WithoutHidden(out)), PageSeen::Seen(page));
    const std::size_t block = out.find(HiddenDecoys::StyleBlock());
    ASSERT_NE(block, out.npos);
    EXPECT_EQ(out.find(u"</head>"), block + HiddenDecoys::StyleBlock().size());
    EXPECT_EQ(out.find(u"<style"), out.rfind(u"<style"));
    EXPECT_EQ(out.find(u"style="), out.npos) << "no inline style";

    EXPECT_EQ(Encoded(6, page), out);
    EXPECT_EQ(Encoded(6, out), out);
    // An address added later takes its decoys; the rule stays once.
    const std::u16string more = Encoded(6, out + u"<p>new@example.net</p>");
    EXPECT_EQ(Harvested(more).count("new@example.net"), 0u);
    EXPECT_EQ(more.find(HiddenDecoys::StyleBlock()), more.rfind(HiddenDecoys::StyleBlock()));
}

// An XHTML page takes the reference form: no decoys, no style block.
TEST(HiddenDecoys, XhtmlPageTakesTheReferenceForm) {
    const std::u16string out = Encoded(6, Page, u"in.xhtml");
    EXPECT_FALSE(HiddenDecoys::Holds(out));
    EXPECT_EQ(out.find(u"<style"), out.npos);
    EXPECT_EQ(PageSeen::Seen(out), PageSeen::Seen(Page));
}

// The rule goes where the parser puts it in the head, after a doctype.
TEST(HiddenDecoys, RuleGoesIntoTheHead) {
    const std::u16string rule = u"<link>";
    const struct {
        std::u16string page, expected;
    } cases[] = {
        {u"<html><head><title>t</title></head><p>x",
         u"<html><head><title>t</title><link></head><p>x"},
        {u"<HTML><Head><p>x", u"<HTML><Head><link><p>x"},
        {u"<!DOCTYPE html><html lang=en><p>x", u"<!DOCTYPE html><html lang=en><link><p>x"},
        {u"<!DOCTYPE html>\r\n<p>x", u"<!DOCTYPE html>\r\n<link><p>x"},
        {u"<!doctype html>x", u"<!doctype html><link>x"},
        {u"x", u"<link>x"},
        {u"<link><p>x", u"<link><p>x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf::ToUtf8(HiddenDecoys::WithInHead(c.page, rule)), Utf::ToUtf8(c.expected));
}

// A page rewritten in a form without decoys that holds one already, far on,
// still gets the rule: the result is watched as it is written, a marker
// split between two of its pieces too.
TEST(HiddenDecoys, APageThatHoldsDecoysGetsTheRuleInEveryForm) {
    TemporarySettings settings("[Setting.Main]\nEncodeType=2\n");
    const auto& folder = settings.Folder();
    const std::u16string held = u"<span class=\"vc-h\">q</span>";
    WriteTextFile(folder.U16("in.htm"), u"<html><head></head><p>ann@example.com " +
                                            std::u16string(70000, u'x') + held + u"</p>");
    EXPECT_TRUE(
        EncodeMailAddressesInFile(folder.U16("in.htm"), u"out.htm", BatchOptionsOf(AppSettings())));
    const std::u16string out = ReadTextFile(folder.U16("out.htm"));
    EXPECT_NE(out.find(u"<head><style>.vc-h{display:none}</style></head>"), out.npos);
    EXPECT_NE(out.find(held), out.npos);

    for (const std::u16string& marker : {held, std::u16string(u"<a data-vc=\"1\">")})
        for (std::size_t cut = 0; cut <= marker.size(); ++cut) {
            HiddenDecoys::MarkerWatch watch;
            EXPECT_FALSE(watch.Sees(u"<p>text "));
            const bool first = watch.Sees(marker.substr(0, cut));
            EXPECT_TRUE(first || watch.Sees(marker.substr(cut) + u" more")) << cut;
        }
    HiddenDecoys::MarkerWatch plain;
    EXPECT_FALSE(plain.Sees(u"<span class=\"vc-") || plain.Sees(u"x\">data-vc=") ||
                 plain.Sees(u"'"));
}

// The script-file form: each mail link carries its address in the data
// attribute, XORed with one key for the page; the page loads the script file
// written beside it, deferred, and holds no script of its own.
TEST(HiddenDecoys, ScriptFileFormCarriesEachLinkTargetForTheScriptFile) {
    TemporarySettings settings("[Setting.Main]\nEncodeType=7\nUseHexCode=1\n");
    const auto& folder = settings.Folder();
    WriteTextFile(folder.U16("in.html"), Page);
    EncodeMailAddressesInFile(folder.U16("in.html"), u"out.html", BatchOptionsOf(AppSettings()));
    const std::string out = Utf::ToUtf8(ReadTextFile(folder.U16("out.html")));
    EXPECT_EQ(coretest::ReadBytes(folder.File("ventlecraft.js")), HiddenDecoys::ScriptText());
    EXPECT_NE(out.find("<script src=\"ventlecraft.js\" defer></script></head>"), out.npos);
    EXPECT_EQ(out.find("<script"), out.rfind("<script"));
    std::vector<std::string> carried;
    std::set<std::string> keys;
    const std::regex data("data-vc=\"([0-9a-f]{2})([0-9a-f]*)\"");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), data); it != std::sregex_iterator();
         ++it) {
        const int key = std::stoi((*it)[1], nullptr, 16);
        const std::string hex = (*it)[2];
        std::string address;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            address += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16) ^ key);
        carried.push_back(address);
        keys.insert((*it)[1]);
    }
    EXPECT_EQ(carried, (std::vector<std::string>{Addresses[1], Addresses[2]}));
    EXPECT_EQ(keys.size(), 1u);
}

// The check grades what each place got: behind decoys (text, link texts)
// no harvester reads the address, so nothing is reported; link targets and
// attribute values took the reference form and are reported weak.
TEST(HiddenDecoys, CheckReportsOnlyThePlacesThatTookTheReferenceForm) {
    const std::u16string page = Page + u"<p title=\"ann@example.com\">x</p>\r\n";
    for (const int encodeType : {6, 7}) {
        std::vector<std::string> reported;
        for (const RiskCheck::Exposed& exposed :
             RiskCheck::ExposedAddresses(Encoded(encodeType, page))) {
            EXPECT_EQ(exposed.protection, RiskCheck::Protection::Weak);
            reported.push_back(exposed.where + " " + Utf::ToUtf8(exposed.address));
        }
        EXPECT_EQ(reported, (std::vector<std::string>{"link target " + Addresses[1],
                                                      "link target " + Addresses[2],
                                                      "attribute title " + Addresses[0]}))
            << encodeType;
    }
}
