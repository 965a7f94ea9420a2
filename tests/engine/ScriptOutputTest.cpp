// The script forms: cutting into pieces, the script layout, the no-script part.
#include "engine/ScriptOutput.h"

#include "EngineTestSupport.h"
#include "engine/Random.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

using EngineTest::Convert;
using EngineTest::JoinDocumentWrites;
using EngineTest::Options;

const std::u16string head = u"<script type=\"text/javascript\">\r\n<!--\r\n";
const std::u16string tail = u"//-->\r\n</script>";

// The unescaped text of each document.write line.
std::vector<std::u16string> Pieces(const std::u16string& script) {
    std::vector<std::u16string> pieces;
    const std::u16string open = u"document.write(\"";
    for (std::size_t at = script.find(open); at != std::u16string::npos;
         at = script.find(open, at + 1)) {
        const std::size_t end = script.find(u"\");\r\n", at);
        pieces.push_back(JoinDocumentWrites(head + script.substr(at, end + 5 - at) + tail));
    }
    return pieces;
}

TEST(ScriptOutput, LongestPieceIsHalfTheLengthRoundedToEven) {
    const std::pair<std::size_t, std::size_t> cases[] = {{0, 0}, {1, 0}, {2, 1},  {3, 2},
                                                         {5, 2}, {7, 4}, {10, 5}, {11, 6}};
    for (const auto& [n, half] : cases)
        EXPECT_EQ(ScriptOutput::HalfToEven(n), half) << n;
}

TEST(ScriptOutput, Layout) {
    // Two characters: the longest piece is 1, so the cutting is fixed.
    EXPECT_EQ(Convert({.encodeType = 3}, u"ab"),
              head + u"document.write(\"a\");\r\ndocument.write(\"b\");\r\n" + tail);
    EXPECT_EQ(Convert({.encodeType = 3}, u""), head + u"document.write(\"\");\r\n" + tail);
    EXPECT_EQ(Convert({.encodeType = 3}, u"x"), head + u"document.write(\"x\");\r\n" + tail);
    EXPECT_EQ(Convert({.encodeType = 0}, u""), u"");
}

TEST(ScriptOutput, DoubleQuotesBecomeApostrophes) {
    const std::u16string out = Convert({.encodeType = 3}, u"\"word\"");
    EXPECT_EQ(JoinDocumentWrites(out), u"'word'");
}

TEST(ScriptOutput, PieceLengthsRangeFromOneToHalf) {
    Random::FixedSeed seed(11);
    // Lengths count the characters before escaping: ten backslashes cut like ten letters.
    for (const std::u16string text : {u"abcdefghij", u"\\\\\\\\\\\\\\\\\\\\"}) {
        std::set<std::size_t> lengths;
        for (int run = 0; run < 300; ++run) {
            std::u16string joined;
            for (const std::u16string& piece : Pieces(Convert({.encodeType = 3}, text))) {
                lengths.insert(piece.size());
                joined += piece;
            }
            ASSERT_EQ(joined, text);
        }
        EXPECT_EQ(lengths, (std::set<std::size_t>{1, 2, 3, 4, 5}));
    }
}

TEST(ScriptOutput, PiecesAreValidJavaScriptStrings) {
    Random::FixedSeed seed(12);
    const std::u16string text =
        u"a\\b\r\nc\u2028d\u2029e</script><\\/x>\\\\\"q\"\n\U0001F600\U0001F600\U0001F600";
    std::u16string expected = text;
    std::replace(expected.begin(), expected.end(), u'"', u'\'');
    // Copied markup lets "</" reach the pieces.
    const Options options{.encodeType = 3, .notConvertHTMLTag = true};
    for (int run = 0; run < 200; ++run) {
        const std::u16string out = Convert(options, text);
        const std::u16string converted = JoinDocumentWrites(out);
        ASSERT_EQ(EngineTest::DecodeReferences(converted, false), expected);
        // Escapes do not count towards the length of a piece, and a piece never
        // splits a surrogate pair.
        for (const std::u16string& piece : Pieces(out)) {
            EXPECT_LE(piece.size(), ScriptOutput::HalfToEven(converted.size()) + 1);
            EXPECT_FALSE(!piece.empty() && piece.back() >= 0xD800 && piece.back() <= 0xDBFF);
        }
    }
}

TEST(ScriptOutput, NoScriptSection) {
    VentleCore core(EngineOptions{.encodeType = 4});
    const std::u16string out = core.ConvertStrings(u"a", u"\"b\"\r\nc");
    const std::size_t end = out.find(u"</script>") + 9;
    EXPECT_EQ(out.substr(end, 14), u"\r\n<noscript>\r\n");
    EXPECT_TRUE(out.ends_with(u"\r\n</noscript>"));
    // The no-script text keeps its double quotes and is converted like the text.
    const std::u16string noScript = out.substr(end + 14, out.size() - end - 14 - 13);
    EXPECT_EQ(EngineTest::DecodeReferences(noScript, false), u"\"b\"\r\nc");

    EXPECT_EQ(VentleCore().ConvertStrings(u"a", u"b"), u"&#97;");
}

TEST(ScriptOutput, NoScriptPassDoesNotArm) {
    const Options options{.encodeType = 3, .useHexCode = 1, .convertINQuotes = true};
    VentleCore core(options);
    std::u16string out = core.ConvertStrings(u"", u" href=\"a@b\"");
    EXPECT_TRUE(out.ends_with(u"<noscript>\r\n href=\"a&#64;b\"\r\n</noscript>"));

    // An href value the main pass left open is closed by the next quote.
    VentleCore open({.encodeType = 5, .notConvertHTMLTag = true, .convertINQuotes = true});
    out = open.ConvertStrings(u"<a href=\"x", u"y\">z");
    EXPECT_TRUE(out.ends_with(u"<noscript>\r\n&#121;\">&#122;\r\n</noscript>"));
}

} // namespace
