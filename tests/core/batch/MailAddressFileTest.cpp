#include "core/batch/MailAddressFile.h"

#include "core/settings/Settings.h"
#include "core/text/TextFile.h"
#include "engine/Random.h"
#include "tests/support/CliTestSupport.h"
#include "tests/support/PageSeen.h"

#include <gtest/gtest.h>

using coretest::TemporarySettings;
using coretest::WriteBytes;

namespace {

const char16_t* Page =
    u"<p><a href=\"mailto:ann@example.com\">ann@example.com</a>, ann@example.co\r\n"
    u"<input value=\"ann@example.com\"> Ann@Example.com x.ann@example.com\r\n"
    u"a@a@a ann@example.com ann@example.co.</p>";

} // namespace

// Every form E keeps the page as the browser shows it, with scripts and
// without: a script form, followed by its no-script section, only in body text, the mixed form
// inside tags (a link with header fields, a form action, single-quoted and unquoted values),
// nothing in a script.
TEST(MailAddressFile, EveryFormKeepsThePageAsTheBrowserShowsIt) {
    const std::u16string page =
        Page + std::u16string(u"\r\n<title>ann@example.com</title><a href='mailto:ann@example.com"
                              u"?subject=Hi'>x</a><form action=mailto:ann@example.com></form>"
                              u"<script>var a = \"ann@example.com\";</script>");
    for (int encodeType = 0; encodeType <= 5; ++encodeType) {
        TemporarySettings settings("[Setting.Main]\nEncodeType=" + std::to_string(encodeType) +
                                   "\nUseHexCode=1\n");
        const auto& folder = settings.Folder();
        WriteTextFile(folder.U16("in.htm"), page);
        EncodeMailAddressesInFile(folder.U16("in.htm"), u"out.htm", BatchOptionsOf(AppSettings()));
        std::u16string out = ReadTextFile(folder.U16("out.htm"));
        EXPECT_EQ(PageSeen::Seen(out, true), PageSeen::Seen(page)) << encodeType;
        // Without scripts, each script's no-script section reads the same text.
        EXPECT_EQ(PageSeen::Seen(PageSeen::WithoutScripts(out)), PageSeen::Seen(page))
            << encodeType;
        const std::u16string script = u"<script>var a = \"ann@example.com\";</script>";
        ASSERT_NE(out.find(script), out.npos);
        out.erase(out.find(script), script.size());
        EXPECT_EQ(out.find(u"nn@example"), out.npos) << encodeType;
    }
}

// Places the tree builder reads in a way of its own: an address glued to a
// reference without ";" in an attribute (the browser reads "?info@..."),
// svg's title, which holds elements, and plaintext in foreignObject, which
// holds the rest of the page as it stands.
TEST(MailAddressFile, RareParserPlacesReadAsTheBrowserReadsThem) {
    const std::u16string page = u"<p>info@example.com</p><h a='&#x3finfo@example.com;'>y</h>"
                                u"<svg><title><b>info@example.com</b></title></svg>"
                                u"<svg><foreignObject><plaintext>a info@example.com &amp; b";
    for (int encodeType = 0; encodeType <= 5; ++encodeType) {
        TemporarySettings settings("[Setting.Main]\nEncodeType=" + std::to_string(encodeType) +
                                   "\nUseHexCode=1\n");
        const auto& folder = settings.Folder();
        WriteTextFile(folder.U16("in.htm"), page);
        EncodeMailAddressesInFile(folder.U16("in.htm"), u"out.htm", BatchOptionsOf(AppSettings()));
        const std::u16string out = ReadTextFile(folder.U16("out.htm"));
        EXPECT_EQ(PageSeen::Seen(out, true), PageSeen::Seen(page)) << encodeType;
        EXPECT_NE(out.find(u"'&#x3finfo@example.com;'"), out.npos) << encodeType;
    }
}

// A custom replacement converted into a script form has its no-script
// section too: a reader without scripts sees the replacement.
TEST(MailAddressFile, ScriptFormsOfCustomReplacementsHaveTheirNoScriptSection) {
    TemporarySettings settings("[Setting.Main]\nEncodeType=3\n");
    const auto& folder = settings.Folder();
    const std::u16string page = u"<p>Name: Taro (me@example.com)</p>";
    WriteTextFile(folder.U16("in.htm"), page);
    WriteBytes(folder.File("store.ini"),
               "[CustomConvertTexts]\n1=Taro\n"
               "[Taro]\nConvertStr=Hanako\nConvertMode=1\nSelected=True\n");
    BatchOptions options = BatchOptionsOf(AppSettings());
    options.settingsFile = folder.U16("store.ini");
    EncodeMailAddressesInFile(folder.U16("in.htm"), u"out.htm", options);
    const std::u16string out = ReadTextFile(folder.U16("out.htm"));
    const std::u16string replaced = u"<p>Name: Hanako (me@example.com)</p>";
    EXPECT_EQ(PageSeen::Seen(out, true), PageSeen::Seen(replaced));
    EXPECT_EQ(PageSeen::Seen(PageSeen::WithoutScripts(out)), PageSeen::Seen(replaced));
}

// Extra strings are rewritten as the addresses are.
TEST(MailAddressFile, ExtraStringsAreRewrittenAsTheAddressesAre) {
    TemporarySettings settings;
    // The mixed form keeps each letter by chance, all six of "Secret" in one
    // run of 729: a fixed seed whose draws change them.
    const Random::FixedSeed seed(1);
    const auto& folder = settings.Folder();
    WriteTextFile(folder.U16("in.htm"), u"<a href=\"mailto:\">write</a> Secret");
    WriteBytes(folder.File("extra.txt"), "Secret\n");
    BatchOptions options = BatchOptionsOf(AppSettings());
    options.customStringsFile = folder.U16("extra.txt");
    EncodeMailAddressesInFile(folder.U16("in.htm"), u"out.htm", options);
    const std::u16string out = ReadTextFile(folder.U16("out.htm"));
    EXPECT_EQ(out.find(u"Secret"), std::u16string::npos);
    EXPECT_EQ(clitest::AsBrowserReadsIt(out), u"<a href=\"mailto:\">write</a> Secret");
}

TEST(MailAddressFile, ProgressCountsTheTurns) {
    TemporarySettings settings;
    const auto& folder = settings.Folder();
    WriteTextFile(folder.U16("in.htm"), u"a@b c@d a@b");
    std::vector<std::size_t> done;
    std::size_t total = 0;
    EncodeMailAddressesInFile(folder.U16("in.htm"), u"out.htm", BatchOptionsOf(AppSettings()),
                              [&](std::size_t d, std::size_t t) { done.push_back(d), total = t; });
    EXPECT_EQ(done, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(total, 2u);
}

// The run takes its output form from the options it is given: the settings
// give them only through BatchOptionsOf, read once.
TEST(MailAddressFile, TheOptionsGivenDecideTheForm) {
    TemporarySettings settings("[Setting.Main]\nEncodeType=0\nUseHexCode=2\n");
    const auto& folder = settings.Folder();
    WriteTextFile(folder.U16("in.htm"), u"<p>a@b.c</p>");
    BatchOptions options = BatchOptionsOf(AppSettings());
    EXPECT_EQ(options.encodeType, 0);
    EXPECT_EQ(options.hexCode, 2);
    EncodeMailAddressesInFile(folder.U16("in.htm"), u"hex.htm", options);
    EXPECT_EQ(ReadTextFile(folder.U16("hex.htm")), u"<p>&#x61;&#x40;&#x62;&#x2E;&#x63;</p>");
    options.hexCode = 0;
    WriteBytes(folder.File("Ventle.ini"), "[Setting.Main]\nEncodeType=3\n");
    EncodeMailAddressesInFile(folder.U16("in.htm"), u"dec.htm", options);
    EXPECT_EQ(ReadTextFile(folder.U16("dec.htm")), u"<p>&#97;&#64;&#98;&#46;&#99;</p>");
}

namespace {

// Cuts inside svg and math, after script, style, title, textarea, noscript,
// template and option text, JSON data, comments, a doctype, references with
// and without ";" and values in every quoting; the short address comes
// first, the long one's texts are made first (turn order is not page order).
const char* const WindowPage =
    "<!DOCTYPE html><html><head><title>t a@b.cc &amp t</title>\r\n"
    "<script>var s = \"x@y.zz\"; if (a<b) {} // a@b.cc</script><style>p{}</style></head>\r\n"
    "<body><p>Write to a@b.cc or <a href=\"mailto:long.name@example.com\">"
    "long.name@example.com</a></p>\r\n"
    "<svg><title>a@b.cc</title><script type=\"application/ld+json\">{\"e\":\"a@b.cc\"}</script>"
    "<script>q@r.ss a@b.cc</script><foreignObject><p>a@b.cc</p>"
    "</foreignObject><![CDATA[a@b.cc]]></svg><math><mi>a@b.cc</mi></math>\r\n"
    "<!-- a@b.cc --><textarea>a@b.cc &notin; x</textarea><noscript>a@b.cc</noscript>"
    "<template><b>a@b.cc</b></template><select><option>a@b.cc</option></select>\r\n"
    "<input value='a@b.cc' title=a@b.cc alt=\"long.name@example.com\">"
    "<a href='MailTo:a@b.cc?subject=long.name@example.com'>x</a>\r\n"
    "<script type=\"application/ld+json\">{\"email\":\"a@b.cc\"}</script>\r\n"
    "text a@b.cc &#x40; \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 a@b.cc.</p>\r\n";

std::string WrittenReading(const std::string& page, const char* name, const BatchOptions& options,
                           const std::optional<WindowSizes>& windows) {
    const coretest::TempFolder folder;
    WriteBytes(folder.File(name), page);
    EncodeMailAddressesReading(folder.U16(name), u"out.htm", options, windows);
    return coretest::ReadBytes(folder.File("out.htm"));
}

} // namespace

// A page read in windows a few dozen units long is written as the page read
// whole: every form, the look-alike step, an XHTML page, the draws of the
// page's own seed and of a caller's, texts made in page order and against
// it, and a page with a run of address characters longer than a window
// can be.
TEST(MailAddressFile, APageReadInWindowsIsWrittenAsTheWholePage) {
    const std::string repeated = std::string(WindowPage) + WindowPage + WindowPage;
    std::string inTurn;
    for (int i = 0; i < 20; ++i)
        inTurn += "<div><a href=\"mailto:info@example.com\">info@example.com</a> &amp; x</div>\n";
    const std::string pages[] = {
        repeated,
        inTurn,
        "<p>one a@b.cc</p>\n<p>" + std::string(600, 'x') + "@b.cc</p>\n" + inTurn,
        "<?xml version=\"1.0\"?>\r\n" + repeated,
    };
    TemporarySettings settings;
    for (const std::string& page : pages)
        for (int encodeType = 0; encodeType <= 5; ++encodeType)
            for (const bool ocr : {false, true})
                for (const bool callersSeed : {false, true}) {
                    BatchOptions options = BatchOptionsOf(AppSettings(), ocr);
                    options.encodeType = encodeType;
                    options.hexCode = encodeType % 4;
                    const char* name = page.starts_with("<?xml") ? "in.xhtml" : "in.htm";
                    std::optional<Random::FixedSeed> seed;
                    if (callersSeed)
                        seed.emplace(7);
                    const std::string whole = WrittenReading(page, name, options, std::nullopt);
                    for (const std::size_t window : {1, 40, 200}) {
                        if (seed)
                            seed->Restart();
                        EXPECT_EQ(WrittenReading(page, name, options, WindowSizes{window, 256, 64}),
                                  whole)
                            << page.substr(0, 30) << ' ' << encodeType << ' ' << ocr << ' '
                            << callersSeed << ' ' << window;
                    }
                }
}
