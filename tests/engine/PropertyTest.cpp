// Over many generated texts and option sets: what a browser reads from the
// output is what it read from the input.
#include "EngineTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

using EngineTest::DecodeReferences;
using EngineTest::JoinDocumentWrites;
using EngineTest::Options;

// Pieces of HTML the generator strings together. No "%": a percent sign in
// the input could not be told from the engine's own escapes.
const std::u16string_view fragments[] = {
    u"Mail info@example.com now. ",
    u"\u9023\u7D61\u306Fuser.name@example.co.jp\u307E\u3067",
    u"<a href=\"mailto:a.b@example.com\">a.b@example.com</a>",
    u"<a href=\"http://ex.jp/p?a=1&amp;b=2#top\">link</a>",
    u"<A HREF='https://ex.jp/~u/'>x</A>",
    u"<a title=\"t\" href=\"/path/f.html?q=a&b\">",
    u"<img alt=\"a>b\" src=x.png>",
    u"<p class = 'c>d'>",
    u"<!-- note: c@d.jp > -->",
    u"<!-->",
    u"<!DOCTYPE html>",
    u"<?xml version=\"1.0\"?>",
    u"<script type=\"text/javascript\">if (a<b) document.write(\"</p>@\\n\");</script>",
    u"<style>p > a { content: '#@'; }</style>",
    u"&nbsp;",
    u"&amp;",
    u"&#64;",
    u"&#x41;",
    u"&copy",
    u"&#;",
    u"a<b",
    u"x > y",
    u"1 < 2",
    u"\u65E5\u672C\u8A9E",
    u"\uFF76\uFF80\uFF76\uFF85",
    u"\U0001F600",
    u"\u00E9\u00A0\u20AC",
    u"<br>",
    u"</div>",
    u"href=\"x\"",
    u" href='y@z'",
    u"\r\n",
    u"\u2028",
};
const std::u16string_view alphabet =
    u"abcXYZ019 .-_~:/?=+@#&;<>\"'\\\r\n\t!\u3042\u65E5\uFF71\u00E9";

std::u16string GenerateText(std::mt19937& random) {
    std::u16string text;
    const int parts = std::uniform_int_distribution<int>(0, 40)(random);
    for (int i = 0; i < parts; ++i) {
        if (random() % 2)
            text += fragments[random() % std::size(fragments)];
        else
            text += alphabet[random() % alphabet.size()];
    }
    return text;
}

Options GenerateOptions(std::mt19937& random) {
    Options options;
    options.encodeType = static_cast<int>(random() % 6);
    options.useHexCode = static_cast<short>(random() % 4);
    options.convertTwoByte = random() % 2;
    options.convertINQuotes = random() % 2;
    switch (random() % 4) {
    case 1:
        options.notConvertHTMLTag = true;
        break;
    case 2:
        options.notConvertHTMLTag = options.convertINQuotes = true;
        break;
    case 3:
        options.onlyConvertHTMLTagElements = true;
        break;
    }
    return options;
}

std::u16string Describe(const Options& o) {
    std::u16string text = u"form " + std::u16string(1, char16_t(u'0' + o.encodeType)) +
                          u", numeric " + std::u16string(1, char16_t(u'0' + o.useHexCode));
    if (o.notConvertHTMLTag)
        text += u", NotConvertHTMLTag";
    if (o.onlyConvertHTMLTagElements)
        text += u", OnlyConvertHTMLTagElements";
    if (o.convertINQuotes)
        text += u", ConvertINQuotes";
    if (!o.convertTwoByte)
        text += u", code page rule";
    return text;
}

TEST(EngineProperty, BrowserReadsTheSameTextInEveryForm) {
    std::mt19937 random(20261222);
    for (int run = 0; run < 3000; ++run) {
        const Options options = GenerateOptions(random);
        const std::u16string text = GenerateText(random);
        const std::u16string noScript = random() % 2 ? GenerateText(random) : u"";
        const bool markup = options.notConvertHTMLTag || options.onlyConvertHTMLTagElements;
        // With markup tracked the input is HTML, and what counts is what it reads as.
        const auto expected = [&](const std::u16string& input) {
            return markup ? DecodeReferences(input, true) : input;
        };
        SCOPED_TRACE(::testing::PrintToString(text) + " with " +
                     ::testing::PrintToString(Describe(options)));

        VentleCore core(options);
        const std::u16string out = core.ConvertStrings(text, noScript);
        if (options.encodeType <= 2) {
            ASSERT_EQ(DecodeReferences(out, true), expected(text));
            continue;
        }
        std::u16string quoted = text;
        std::replace(quoted.begin(), quoted.end(), u'"', u'\'');
        const std::size_t scriptEnd = out.find(u"//-->\r\n</script>") + 16;
        ASSERT_EQ(DecodeReferences(JoinDocumentWrites(out.substr(0, scriptEnd)), true),
                  expected(quoted));
        if (noScript.empty()) {
            ASSERT_EQ(out.size(), scriptEnd);
            continue;
        }
        const std::u16string_view open = u"\r\n<noscript>\r\n", close = u"\r\n</noscript>";
        ASSERT_EQ(out.substr(scriptEnd, open.size()), open);
        ASSERT_TRUE(out.ends_with(close));
        const std::size_t start = scriptEnd + open.size();
        ASSERT_EQ(DecodeReferences(out.substr(start, out.size() - close.size() - start), true),
                  expected(noScript));
    }
}

} // namespace
