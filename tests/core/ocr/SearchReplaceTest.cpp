#include "core/ocr/cReplaceText.h"
#include "core/ocr/cSearchMA.h"

#include <gtest/gtest.h>

namespace {

TEST(cSearchMA, FindsAddressesBetweenBoundaries) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"Contact info@example.com for details", u"info@example.com\r\n"},
        {u"\u9023\u7D61\u306Finfo@example.com\u307E\u3067", u"info@example.com\r\n"},
        {u"<a href=\"mailto:user@example.com\">", u"user@example.com\r\n"},
        {u"Write to a.b@example.com.", u"a.b@example.com.\r\n"},
        {u".-x@y-", u".-x@y-\r\n"},
        {u"user@localhost and a@b", u"user@localhost\r\na@b\r\n"},
        {u"a+b@example.com", u"b@example.com\r\n"},
        {u"a@b@c", u"a@b\r\n"},
        {u"x@@y", u""},
        {u"@example.com", u""},
        {u"user@", u""},
        {u"@", u""},
        {u"", u""},
        {u"a@b.jp, a@b.jp", u"a@b.jp\r\na@b.jp\r\n"},
        {u"full\uFF20width.jp", u""},
        {u"a&#64;b.jp", u""},
        {u"x%a@b'c", u"a@b\r\n"},
    };
    cSearchMA search;
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(search.SearchMailAddress(text), expected) << ::testing::PrintToString(text);
}

TEST(cSearchMA, AppendsToTheBufferWithoutClearingIt) {
    cSearchMA search;
    std::u16string buffer = u"x@y\r\n";
    search.SearchMailAddress(u"see a@b", buffer);
    EXPECT_EQ(buffer, u"x@y\r\na@b\r\n");
    search.SearchMailAddress(u"", buffer);
    EXPECT_EQ(buffer, u"x@y\r\na@b\r\n");
}

TEST(cReplaceText, ReplacesLeftToRightWithoutOverlaps) {
    struct Case {
        std::u16string text, find, replacement, expected;
    };
    const Case cases[] = {
        {u"aaa", u"aa", u"b", u"ba"},
        {u"abcabc", u"abc", u"", u""},
        {u"Abc", u"abc", u"x", u"Abc"},
        {u"ab", u"abc", u"x", u"ab"},
        {u"", u"abc", u"x", u""},
        {u"abc", u"", u"x", u"abc"},
        {u"a", u"a", u"aa", u"aa"},
        {u"xaxa", u"a", u"aa", u"xaaxaa"},
        {u"mail a@b and a@b.", u"a@b", u"&#97;@b", u"mail &#97;@b and &#97;@b."},
    };
    cReplaceText replace;
    for (const Case& c : cases)
        EXPECT_EQ(replace.ReplaceText(c.text, c.find, c.replacement), c.expected)
            << ::testing::PrintToString(c.text);
}

} // namespace
