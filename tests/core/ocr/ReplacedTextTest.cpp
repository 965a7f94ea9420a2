#include "core/ocr/ReplacedText.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

using Passes = std::vector<std::pair<std::u16string, std::u16string>>;

std::u16string AfterPasses(const std::u16string& text, const Passes& passes) {
    ReplacedText replaced(text);
    for (const auto& [find, replacement] : passes)
        replaced.ReplaceAll(find, replacement);
    return replaced.Text();
}

} // namespace

TEST(ReplacedText, NoPassSearchesWhatAPassPutIn) {
    struct Case {
        std::u16string text;
        Passes passes;
        std::u16string expected;
    };
    const Case cases[] = {
        // A replacement holding its own target, applied again and again.
        {u"a@b, a@b", {{u"a@b", u"xa@b"}, {u"a@b", u"xa@b"}, {u"a@b", u"xa@b"}}, u"xa@b, xa@b"},
        // A later pass finds nothing in an earlier replacement, nor across its edges.
        {u"ab", {{u"a", u"b"}, {u"bb", u"!"}, {u"b", u"c"}}, u"bc"},
        // A match between two replacements is still found.
        {u"a-a", {{u"a", u"1"}, {u"-", u"2"}}, u"121"},
        // Left to right, non-overlapping; an empty find changes nothing.
        {u"aaa", {{u"aa", u"b"}, {u"", u"x"}}, u"ba"},
        {u"", {{u"a", u"b"}}, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AfterPasses(c.text, c.passes), c.expected) << ::testing::PrintToString(c.text);
}

TEST(ReplacedText, ContainsLooksOnlyAtWhatNoPassPutIn) {
    ReplacedText text(u"ab@c d");
    text.ReplaceAll(u"b@c", u"b@c!");
    EXPECT_FALSE(text.Contains(u"b@c"));
    EXPECT_FALSE(text.Contains(u"ab")); // "b" was put in by a pass
    EXPECT_TRUE(text.Contains(u" d"));
    EXPECT_EQ(text.Text(), u"ab@c! d");
    EXPECT_EQ(text.Size(), 7u);
}

TEST(ReplacedText, APassThatWouldOutgrowTheLimitChangesNothing) {
    ReplacedText text(u"a b a", 8);
    EXPECT_TRUE(text.ReplaceAll(u"b", u"bbbb"));
    try {
        text.ReplaceAll(u"a", u"aa");
        FAIL() << "no error";
    } catch (const ResultTooLarge& error) {
        EXPECT_EQ(error.Limit(), 8u);
        EXPECT_STREQ(error.what(), "the result would exceed 8 bytes");
    }
    EXPECT_EQ(text.Text(), u"a bbbb a");
    EXPECT_EQ(text.Size(), 8u);
}
