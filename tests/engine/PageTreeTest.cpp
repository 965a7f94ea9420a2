// Pages converted with the markup left readable: an HTML5 parser builds the
// same tree from the output as from the input, element for element,
// attribute for attribute, text for text.
#include "EngineTestSupport.h"
#include "tests/support/HtmlTree.h"

#include <gtest/gtest.h>
#include <random>

namespace {

using EngineTest::Options;
using HtmlTree::Reading;
using namespace std::string_view_literals;

// The option sets that keep markup readable, with every numeric form.
std::vector<Options> MarkupOptions() {
    std::vector<Options> sets;
    for (int encodeType = 0; encodeType <= 2; ++encodeType)
        for (short useHexCode = 0; useHexCode <= 3; ++useHexCode) {
            sets.push_back(
                {.encodeType = encodeType, .useHexCode = useHexCode, .notConvertHTMLTag = true});
            sets.push_back({.encodeType = encodeType,
                            .useHexCode = useHexCode,
                            .notConvertHTMLTag = true,
                            .convertINQuotes = true});
            sets.push_back({.encodeType = encodeType,
                            .useHexCode = useHexCode,
                            .onlyConvertHTMLTagElements = true});
        }
    return sets;
}

std::string Describe(const Options& o) {
    return "form " + std::to_string(o.encodeType) + ", numeric " + std::to_string(o.useHexCode) +
           (o.notConvertHTMLTag ? ", tags kept" : "") +
           (o.convertINQuotes ? ", links converted" : "") +
           (o.onlyConvertHTMLTagElements ? ", only links" : "");
}

void ExpectSameTree(const std::u16string& page, const Options& options) {
    const std::u16string out = EngineTest::Convert(options, page);
    ASSERT_EQ(HtmlTree::Dump(out, Reading::AsShown), HtmlTree::Dump(page, Reading::AsShown))
        << "page " << HtmlTree::ToUtf8(page) << "\nout  " << HtmlTree::ToUtf8(out) << "\n"
        << Describe(options);
}

struct Fixture {
    const char* what;
    std::u16string_view page;
};

// Each construct a browser reads in its own way, with references, "@", link
// targets and tags inside where they would be read differently.
const Fixture fixtures[] = {
    {"xmp", u"<xmp>a&amp;b <i>u@v</i> <a href=\"mailto:u@v\">x</a></xmp>c&amp;"},
    {"iframe", u"<iframe src=x>&lt;p&gt; u@v</iframe>d"},
    {"noembed", u"<noembed>&amp; @ <b>x</b></noembed>e"},
    {"noframes", u"<NOFRAMES>&amp;<b>u@v</b></NOFRAMES>f"},
    {"plaintext to the end", u"a<plaintext>&amp; <b>u@v</b></plaintext> &lt; </p>"},
    {"style", u"<style>a{content:\"&amp;@#\"}</style >g"},
    {"script escaped",
     u"<script><!-- document.write('<script>x=\"&amp;\"</script>'); //--></script>h&amp;@"},
    {"script escaped, no inner script", u"<script><!-- a </script>i&amp;"},
    {"script comment closed at once", u"<script><!--></script>j&amp;"},
    {"script double escaped to the end", u"<script><!--<script>--></script>k&amp;</script>l"},
    {"script with dashes", u"<script>a--><!-- b --->c</script>m&amp;"},
    {"script end tag needs its end", u"<script>x</scripty></script>n&amp;"},
    {"CDATA in svg", u"<svg><![CDATA[a&amp;b<c>d u@v]]]>e&amp;</svg>"},
    {"CDATA in math", u"<math><mi><![CDATA[x&amp;]]>y</mi></math>"},
    {"CDATA in HTML is a comment", u"<p><![CDATA[x]]>y&amp;</p>"},
    {"style in svg is svg", u"<svg><style>a&amp;b u@v</style><script>&amp;</script></svg>"},
    {"title in svg is svg", u"<svg><title>a&amp;<b>x</b></title></svg>"},
    {"foreignObject", u"<svg><foreignObject><p>a&amp;b</p><style>&amp;</style>"
                      u"<textarea>&amp;<b></textarea></foreignObject>z&amp;</svg>"},
    {"desc", u"<svg><desc><xmp>&amp;</xmp></desc></svg>"},
    {"annotation-xml as HTML",
     u"<math><annotation-xml encoding=\"Text/HTML\"><style>&amp;</style></annotation-xml></math>"},
    {"annotation-xml as MathML", u"<math><annotation-xml><style>&amp;</style></annotation-xml>"
                                 u"</math>"},
    {"math text integration point", u"<math><mi><style>&amp;</style></mi><mo>&amp;</mo></math>"},
    {"svg inside annotation-xml",
     u"<math><annotation-xml><svg><foreignObject><style>&amp;</style></foreignObject></svg>"
     u"</annotation-xml></math>"},
    {"a break-out tag ends svg", u"<svg><g><p>x</p><style>&amp;</style></g></svg>"},
    {"an end tag of an element around svg ends it",
     u"<p>x</p><div><svg><g></div><style>a&amp;b</style><![CDATA[c>d&amp;]]>e"},
    {"an end tag of a cell around svg ends it",
     u"<table><tr><td><svg><g></td><td><script>x&amp;</script></td></tr></table>"},
    {"an end tag past an integration point is ignored",
     u"<span><math><mi></span></mi><![CDATA[a>b&amp;]]></math>"
     u"<b><svg><foreignObject><svg></b></svg></foreignObject><![CDATA[c>d&amp;]]></svg>"},
    {"an end tag of a cell that is not open leaves svg",
     u"a<b<table><tr><td><svg><g></td><title>a&amp;<b>c</b></title><style>&amp;</style></svg>"},
    {"an end tag stops at an integration point",
     u"<svg><foreignObject><p></svg></p></foreignObject><xmp>a&amp;</xmp></svg>"},
    {"a template bars end tags from the elements around it",
     u"<a href=x><template><svg></a><xmp>a&amp;</xmp></svg></template>"},
    {"a second link ends the first", u"<a href=x><a href=y></a><svg><g></a><xmp>a&amp;</xmp>"},
    {"a link an end tag closed opens again at the next tag",
     u"<b><math><mi><div><a "
     u"href=x></div><img></mi><style>a&amp;</style><xmp>u@v&amp;</xmp></a></math></b>"},
    {"a formatting end tag leaves the blocks inside it open",
     u"<math><mi><b><p></b><![CDATA[a&amp;]]>c</p></mi></math>"},
    {"plaintext in foreignObject", u"<svg><foreignObject><plaintext>a&amp;<b>u@v</b>"},
    {"font with a colour ends svg", u"<svg><font color=red><style>&amp;</style></svg>"},
    {"self-closing svg holds nothing", u"<svg/><style>&amp;</style><svg><circle/>"
                                       u"<style>&amp;</style></svg>"},
    {"title", u"<title>a&amp;b <b>c</b> u@v</title>d"},
    {"textarea", u"<textarea>x <a href=\"mailto:u@v\">y</a>&amp;</textarea>z"},
    {"U+0000 and U+0080 to U+009F",
     u"a\u0000b\u0080\u009F<p title=\"\u0000\u0085\">c</p><a href=\"x\u0000\u0085\">"sv},
    {"carriage return alone", u"a\rb<p title=\"c\rd\">"},
    {"supplementary characters", u"x\U0001F600<p title=\"\U0001D11E\">"},
    {"references that overflow", u"&#99999999999;&#x110000;&#xD800;&#0;&#128; &#x1F600;"},
    {"javascript:", u"<a href=\"javascript:alert('u@v.jp')\">x</a>"
                    u"<a href=\" JavaScript:go(1)\">y</a>"},
    {"other schemes", u"<a href=\"tel:+1-234\">t</a><a href=\"HTTP://Ex.com/a\">h</a>"
                      u"<a href=\"Mailto:u@v\">m</a><a href=\"x-y.z+w:q@r\">o</a>"},
    {"URLs keep every character but a mail address's",
     u"<a href=\"http://user@ex.org:8080/~u/%7Ex?q=a.b#f\">x</a><link rel=icon "
     u"href=\"data:image/png;base64,iVBO\"><a href=\"tel:+81-3-1234\">t</a>"
     u"<a href=\" MAILTO:info@ex.org?subject=a.b&amp;cc=c@d.jp\">m</a>"
     u"<a href=\"mailto:%7Eu@ex.jp#top\">n</a><a href=\"xmailto:a@b\">o</a>"},
    {"@ in names", u"<div @click=\"go('u@v')\" :x@y=u@v>a@b</div>"},
    {"@ in comments and declarations",
     u"<!DOCTYPE html SYSTEM \"u@v\"><!-- contact: admin@example.com --><?x u@v?><!x@y></ @z>"},
    {"comment ends", u"<!-- a --!> b&amp; <!--!> c --> d&amp; <!----> e <!-- f -- g --> h"},
    {"what follows a comment's end", u"<!-- a --!><xmp> --> u@v </xmp>"},
};

TEST(PageTree, EachConstructReadsTheSameAfterConversion) {
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.what);
        for (const Options& options : MarkupOptions())
            for (int seed = 0; seed < 8; ++seed) {
                const Random::FixedSeed fixed(static_cast<std::uint32_t>(seed));
                ExpectSameTree(std::u16string(fixture.page), options);
            }
    }
}

// Line breaks that are not body text take no break tag.
TEST(PageTree, ABreakTagOnlyWhereALineBreakIsBodyText) {
    const std::u16string_view pages[] = {
        u"<textarea>a\r\nb</textarea>",
        u"<title>a\r\nb</title>",
        u"<script>a\r\nb</script><style>\r\n</style>",
        u"<svg>\r\n<circle/>\r\n</svg>",
        u"<math><mi>\r\n</mi></math>",
        u"<a\r\nhref=x>y</a><!--\r\n-->",
        u"<html>\r\n<head>\r\n<title>t</title>\r\n</head>\r\n<body>a</body>\r\n</html>\r\n",
        u"<table>\r\n<tr>\r\n<td>x</td><td>y<table>\r\n</table></td>\r\n</tr>\r\n</table>",
        u"<select>\r\n<option>a\r\n</select><pre>a\r\nb</pre>",
    };
    for (const std::u16string_view page : pages)
        ExpectSameTree(std::u16string(page), {.notConvertHTMLTag = true, .insertBRTag = true});
    const std::u16string out = EngineTest::Convert({.notConvertHTMLTag = true, .insertBRTag = true},
                                                   u"<svg><foreignObject>a\r\nb</foreignObject>"
                                                   u"</svg>c\r\nd<table><tr><td>e\r\nf</td>"
                                                   u"</tr></table><pre></pre>g\r\nh");
    EXPECT_EQ(EngineTest::Count(out, u"<br />"), 4u) << HtmlTree::ToUtf8(out);
    // Text with no body tag before it is body text too, the blanks before it
    // are not.
    const Fixture untagged[] = {{"after the head", u"<head></head>\r\nc\r\nd"},
                                {"at the start", u"<html>\r\n<!-- x -->c\r\nd"},
                                {"in the head", u"<head>\r\n<meta charset=utf-8>c\r\nd</head>"},
                                {"a reference", u"<head><title>t</title>\r\n&amp;\r\nz"}};
    for (const Fixture& page : untagged) {
        const std::u16string marked = EngineTest::Convert(
            {.notConvertHTMLTag = true, .insertBRTag = true}, std::u16string(page.page));
        EXPECT_EQ(EngineTest::Count(marked, u"<br />"), 1u)
            << page.what << ": " << HtmlTree::ToUtf8(marked);
    }
}

// A page converted line by line, as the whole-page encoding converts a long
// file, gives what one conversion gives: where the scanner is in the markup
// carries over from one line to the next.
TEST(PageTree, TheReadingCarriesOverFromLineToLine) {
    // Each construct spread over lines; plaintext, which holds the rest of
    // the page, comes last.
    std::u16string page, plaintext;
    for (const Fixture& fixture : fixtures) {
        std::u16string& part =
            fixture.page.find(u"<plaintext>") == std::u16string_view::npos ? page : plaintext;
        for (char16_t c : fixture.page)
            part += c == u'>' ? u">\r\n" : std::u16string(1, c);
        part += u"\r\n";
    }
    page += plaintext;
    for (const Options& options : MarkupOptions()) {
        Random::FixedSeed seed(11);
        const std::u16string whole = EngineTest::Convert(options, page);
        seed.Restart();
        VentleCore core(options);
        std::u16string lines;
        for (std::size_t start = 0; start < page.size();) {
            const std::size_t end = page.find(u"\r\n", start) + 2;
            lines += core.ConvertStrings(page.substr(start, end - start), u"");
            start = end;
        }
        EXPECT_EQ(lines, whole) << Describe(options);
    }
}

// Pieces of pages strung together at random, each construct among them.
std::u16string GeneratePage(std::mt19937& random) {
    static const std::u16string_view pieces[] = {
        u"Mail info@example.com now. ",
        u"<a href=\"mailto:a.b@example.com\">a.b@example.com</a>",
        u"<a href=\"http://ex.jp/p?a=1&amp;b=2#top\">link</a>",
        u"<A HREF='https://ex.jp/~u/%20x'>x</A>",
        u"<a href=\"http://localhost:8080/a@b?x=y.z\">p</a>",
        u"<a href=\"mailto:%7Eu.v@ex.jp?cc=a@b.jp\">",
        u"<a title=\"t\" href=\"/path/f.html?q=a&b\">",
        u"<img alt=\"a>b\" src=x.png>",
        u"<p class = 'c>d'>",
        u"<!-- note: c@d.jp > -->",
        u"<!DOCTYPE html>",
        u"<?xml version=\"1.0\"?>",
        u"&nbsp;&amp;&#64;&#x41;&copy &#;",
        u"a<b",
        u"x > y",
        u"\u65E5\u672C\u8A9E\uFF76\uFF80",
        u"\u00E9\u00A0\u20AC",
        u"<br>",
        u"</div>",
        u"\r\n",
        u"<table><tr><td>c@d</td></tr></table>",
        u"<ul><li>x<li>y</ul>",
        u"<pre>\r\np</pre>",
    };
    std::u16string page;
    const int parts = std::uniform_int_distribution<int>(1, 12)(random);
    for (int i = 0; i < parts; ++i) {
        if (random() % 3 == 0)
            page += fixtures[random() % std::size(fixtures)].page;
        else
            page += pieces[random() % std::size(pieces)];
    }
    return page;
}

TEST(PageTree, GeneratedPagesReadTheSameAfterConversion) {
    std::mt19937 random(20261225);
    const std::vector<Options> sets = MarkupOptions();
    for (int run = 0; run < 3000; ++run) {
        const std::u16string page = GeneratePage(random);
        Options options = sets[random() % sets.size()];
        options.convertTwoByte = random() % 2;
        ExpectSameTree(page, options);
    }
}

} // namespace
