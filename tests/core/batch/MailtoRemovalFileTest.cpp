#include "core/batch/MailtoRemoval.h"
#include "core/settings/Settings.h"
#include "core/text/TextFile.h"
#include "core/text/Utf.h"
#include "tests/support/CliTestSupport.h"
#include "tests/support/PageSeen.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

struct Case {
    std::u16string page;
    std::u16string expected;
};

std::u16string Removed(const std::u16string& page) {
    return RemoveMailtoLinks(page, {}, {});
}

// Mail links in every way of writing them, and the markup around them that
// decides where a link and its text end.
const char16_t* Links =
    u"<p>x <a class=\"m\" href=\"mailto:a@b.c\" title=\"t a@b.c\">A a@b.c</a> y\r\n"
    u"<a href='mailto:a@b'>m</a> <A HREF=\"MAILTO:a@b\">n</A> <a href =\r\n \"mailto:a@b\">o</a>"
    u" <a href=mailto:a@b>p</a> <a href=\" mailto:a@b\">q</a> <a\r\nhref=\"mailto:a@b\">r</a>\r\n"
    u"<a id=x href=\"mailto:a@b\" data-v='1' hidden><img src=\"a@b.png\" alt='a@b'> a@b</a>\r\n"
    u"<a href=\"\" href=\"mailto:a@b\">not</a> <a href href=\"mailto:a@b\">not</a> "
    u"<a title=\"href=mailto:a@b\" href=\"/p\">p</a> <a href=\"/p\">p</a>\r\n"
    u"<!-- <a href=\"mailto:a@b\">m</a> --><script>s='<a href=\"mailto:a@b\">';</script>\r\n"
    u"<a class=\"c\" href=\"mailto:a@b\">m &amp; <b>b</b><a href=\"/x\">x</a> n</a>.\r\n"
    u"<a href=\"mailto:a@b\">m <a href=\"mailto:c@d\">n</a></p><abbr title=\"t\">T</abbr>\r\n"
    u"<textarea><a href=\"mailto:a@b\">t</a></textarea><title><a href=mailto:a@b>t</a></title>\r\n"
    u"<a href=\"mailto:a@b\"><title>a@b</title> <svg><title>a@b</title></svg></a>\r\n";

} // namespace

// The removal of a page, without and with a look-alike step that numbers its
// calls, gives the very bytes it gave when they were recorded: a change to
// how the removal is made must not change what it makes, nor what it hands
// the look-alike step.
TEST(MailtoRemoval, ARunGivesTheRecordedPages) {
    const std::u16string page = Utf::FromUtf8(clitest::Fixture("rich.htm")) + Links + Links +
                                u"<a class=\"c\" href=\"mailto:a@b\">open at the end a@b";
    int calls = 0;
    const auto numbered = [&calls](const std::u16string& text) {
        return u"[" + Utf::FromUtf8(std::to_string(++calls)) + u":" + text + u"]";
    };
    const std::string made =
        Utf::ToUtf8(u"== plain\n" + RemoveMailtoLinks(page, {}, {}) + u"== look-alikes\n" +
                    RemoveMailtoLinks(page, numbered, {}));
    // A change that is meant changes the recording too: this test's text,
    // written to the fixture again.
    const std::string recorded = clitest::Fixture("mailto-removal-recorded.txt");
    const auto differ = std::mismatch(made.begin(), made.end(), recorded.begin(), recorded.end());
    const auto at = static_cast<std::size_t>(differ.first - made.begin());
    EXPECT_TRUE(made == recorded) << "the pages differ from byte " << at
                                  << " on: " << made.substr(at > 40 ? at - 40 : 0, 120);
}

TEST(MailtoRemoval, LinksLoseTheirTagsAndKeepTheirText) {
    const Case cases[] = {
        {u"<a href=\"mailto:a@b.c\">a@b.c</a>", u"a@b.c"},
        {u"x <a class=\"m\" href=\"mailto:a@b.c\" title=\"t\">A</a> y",
         u"x <span class=\"m\" title=\"t\">A</span> y"},
        // Other links, text and closing tag included, stay as they are.
        {u"<a href=\"/p\">p</a> <a href=\"mailto:a@b\">m</a>", u"<a href=\"/p\">p</a> m"},
        // Every way of writing a tag that a browser follows.
        {u"<a href='mailto:a@b'>m</a> <A HREF=\"MAILTO:a@b\">n</A> <a href =\r\n "
         u"\"mailto:a@b\">o</a>"
         u" <a href=mailto:a@b>p</a> <a href=\" mailto:a@b\">q</a>",
         u"m n o p q"},
        // Other attributes are kept as they were written.
        {u"<a id=x href=\"mailto:a@b\" data-v='1' hidden>m</a>",
         u"<span id=x data-v='1' hidden>m</span>"},
        // Markup that only looks like a link is none.
        {u"<!-- <a href=\"mailto:a@b\">m</a> --><script>s='<a href=\"mailto:a@b\">';</script>",
         u"<!-- <a href=\"mailto:a@b\">m</a> --><script>s='<a href=\"mailto:a@b\">';</script>"},
        {u"<a title=\"href=mailto:a@b\" href=\"/p\">p</a>",
         u"<a title=\"href=mailto:a@b\" href=\"/p\">p</a>"},
        // abbr and area are no links: the mail link after them goes as well.
        {u"<abbr title=\"t\">T</abbr> <a href=\"mailto:a@b\">m</a>",
         u"<abbr title=\"t\">T</abbr> m"},
        {u"<area shape=\"r\"><a href=\"mailto:a@b\">m</a>", u"<area shape=\"r\">m"},
        // A link opened on its own line.
        {u"<a\r\nhref=\"mailto:a@b\">m</a>", u"m"},
        // A mail link without its closing tag at the end: its span stays open.
        {u"<a class=\"c\" href=\"mailto:a@b\">m", u"<span class=\"c\">m"},
        // Another link starting inside the link text ends it, as the parser
        // reads it; the stray "</a>" after is left to the parser to ignore.
        {u"<a class=\"c\" href=\"mailto:a@b\">m <a href=\"/x\">x</a> n</a>.",
         u"<span class=\"c\">m </span><a href=\"/x\">x</a> n</a>."},
        {u"<a href=\"mailto:a@b\">m <a href=\"mailto:c@d\">n</a>", u"m n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Removed(c.page), c.expected);
}

TEST(MailtoRemoval, OnlyLinkTextsGoThroughTheLookAlikeStep) {
    const auto upper = [](const std::u16string& text) {
        std::u16string out = text;
        for (auto& c : out)
            c = c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c;
        return u"[" + out + u"]";
    };
    EXPECT_EQ(
        RemoveMailtoLinks(u"see <a href=\"mailto:a@b\">a@b</a> <a href=\"/x\">x</a>", upper, {}),
        u"see [A@B] <a href=\"/x\">x</a>");
    // Inside the link only what a person reads: text, title and alt values.
    EXPECT_EQ(
        RemoveMailtoLinks(u"<a href=mailto:a@b><img src=\"a@b.png\" alt='a@b'> a@b</a>", upper, {}),
        u"<img src=\"a@b.png\" alt='[A@B]'>[ A@B]");
}

// A long page with one mail link at its very end and many other links: every
// search moves forward, so this stays fast.
TEST(MailtoRemoval, LongPageWithOneMailLinkAtTheEnd) {
    std::u16string page;
    for (int i = 0; i < 100000; ++i)
        page += u"<a href=\"/p\">p</a>\r\n";
    const std::u16string end = u"<a href=\"mailto:a@b\">a@b</a>";
    EXPECT_EQ(Removed(page + end), page + u"a@b");
}

// The mailto targets that stay in the page, an author link and a form's
// action, are encoded as the address encoder encodes them: the elements stay
// and read the same, and no plain address is left in them.
TEST(MailtoRemoval, TargetsThatStayAreEncoded) {
    const std::u16string page =
        u"<head><link rev=\"made\" href=\"mailto:web@example.com\"></head><body>"
        u"<form action=\"MAILTO:orders@example.com?subject=Order\" method=post>"
        u"<a href=\"mailto:a@b.jp\">a@b.jp</a><p title=\"t@u.jp\">x</p></form>";
    for (const char* hexCode : {"0", "1"}) {
        coretest::TemporarySettings settings(std::string("[Setting.Main]\nEncodeType=2\n") +
                                             "UseHexCode=" + hexCode + "\n");
        const auto& folder = settings.Folder();
        WriteTextFile(folder.U16("in.htm"), page);
        RemoveMailtoLinksInFile(folder.U16("in.htm"), u"out.htm", BatchOptionsOf(AppSettings()));
        const std::u16string out = ReadTextFile(folder.U16("out.htm"));
        EXPECT_EQ(PageSeen::Seen(out), PageSeen::Seen(Removed(page))) << Utf::ToUtf8(out);
        for (const std::u16string_view gone : {u"web@example.com", u"orders@example.com"})
            EXPECT_EQ(out.find(gone), out.npos) << Utf::ToUtf8(out);
        // Only those targets: the link text and other values stand as they were.
        EXPECT_NE(out.find(u">a@b.jp<"), out.npos);
        EXPECT_NE(out.find(u"title=\"t@u.jp\""), out.npos);
    }
}

// A page read in windows a few dozen units long loses its links as the page
// read whole does, with the look-alike step and without, a link open from
// one window into the next and at the end of the page; one whose kept
// targets are encoded is read whole.
TEST(MailtoRemoval, APageReadInWindowsLosesItsLinksAsTheWholePage) {
    // Links whose page keeps no mail target once they are out.
    const std::u16string links =
        u"<p>x <a class=\"m\" href=\"mailto:a@b.c\" title=\"t a@b.c\">A a@b.c</a> y\r\n"
        u"<a href='mailto:a@b'>m</a> <A HREF=\"MAILTO:a@b\">n</A> <a href =\r\n \"mailto:a@b\">o"
        u"</a> <a href=mailto:a@b>p</a> <a\r\nhref=\" mailto:a@b\">q</a>\r\n"
        u"<a id=x href=\"mailto:a@b\" data-v='1'><img src=\"a@b.png\" alt='a@b'> a@b</a>\r\n"
        u"<a class=\"c\" href=\"mailto:a@b\">m &amp; <b>b</b><a href=\"/x\">x</a> n</a>.\r\n"
        u"<a href=\"mailto:a@b\">m <a href=\"mailto:c@d\">n</a></p><abbr title=\"t\">T</abbr>\r\n"
        u"<a href=\"mailto:a@b\"><title>a@b</title> <svg><title>a@b</title></svg></a>\r\n";
    const std::u16string open = u"<a class=\"c\" href=\"mailto:a@b\">open at the end a@b";
    const struct {
        std::u16string page;
        bool streams; // progress is then told once, as the page is read
    } pages[] = {
        {links + links + links + open, true},
        {Links + open, false},
        {u"<p>x</p><form action=\"mailto:a@b.cc\"><a href=\"mailto:a@b.cc\">a@b.cc</a></form>",
         false},
        {u"<p>no link a@b.cc</p>", true},
    };
    coretest::TemporarySettings settings;
    for (const auto& [page, streams] : pages)
        for (const bool ocr : {false, true}) {
            const auto& folder = settings.Folder();
            WriteTextFile(folder.U16("in.htm"), page);
            const BatchOptions options = BatchOptionsOf(AppSettings(), ocr);
            std::vector<std::size_t> wholeProgress;
            RemoveMailtoLinksReading(
                folder.U16("in.htm"), u"whole.htm", options,
                [&](std::size_t done, std::size_t) { wholeProgress.push_back(done); },
                std::nullopt);
            const std::string whole = coretest::ReadBytes(folder.File("whole.htm"));
            for (const std::size_t window : {1, 30, 300}) {
                std::vector<std::size_t> progress;
                RemoveMailtoLinksReading(
                    folder.U16("in.htm"), u"windows.htm", options,
                    [&](std::size_t done, std::size_t) { progress.push_back(done); },
                    WindowSizes{window, 4096, 64});
                EXPECT_EQ(coretest::ReadBytes(folder.File("windows.htm")), whole)
                    << ocr << ' ' << window;
                if (streams)
                    EXPECT_EQ(progress, wholeProgress) << ocr << ' ' << window;
            }
        }
}
