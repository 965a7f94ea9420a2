// The parsed-tree dump the fidelity tests compare: equal exactly when a
// browser builds the same tree.
#include "tests/support/HtmlTree.h"

#include <gtest/gtest.h>

namespace {

TEST(HtmlTree, WhatABrowserReadsAlikeDumpsAlike) {
    const std::pair<std::u16string_view, std::u16string_view> same[] = {
        {u"<p title=\"a@b\">x&amp;y", u"<P TITLE='&#97;&#64;b'>&#120;&amp;y</p>"},
        {u"<a href=x b=1>", u"<a b=\"1\" href=\"x\">"},
        {u"a\u00A0b", u"a&nbsp;b"},
        {u"&#128;", u"\u20AC"},
        {u"x\U0001F600", u"x&#x1F600;"},
        {u"<script>a<b&amp;</script>", u"<script>a<b&amp;</script>"},
    };
    for (const auto& [left, right] : same)
        EXPECT_EQ(HtmlTree::Dump(left), HtmlTree::Dump(right)) << HtmlTree::ToUtf8(left);
}

TEST(HtmlTree, AnyDifferenceInTheTreeShows) {
    const std::pair<std::u16string_view, std::u16string_view> different[] = {
        {u"<p>a</p>", u"<p>b</p>"},
        {u"<p>a</p>", u"<div>a</div>"},
        {u"<a href=x>", u"<a href=y>"},
        {u"<a href=x>", u"<a hre=x>"},
        {u"<div @click=x>", u"<div &#64;click=x>"},
        {u"<script>&amp;</script>", u"<script>&</script>"},
        {u"<textarea>a\r\n<br />b</textarea>", u"<textarea>a\r\nb</textarea>"},
        {u"<!--a-->", u"<!--b-->"},
        {u"<!DOCTYPE html>", u""},
        {u"<p>a\"b</p>", u"<p>a\\\"b</p>"},
    };
    for (const auto& [left, right] : different)
        EXPECT_NE(HtmlTree::Dump(left), HtmlTree::Dump(right)) << HtmlTree::ToUtf8(left);
}

TEST(HtmlTree, ForeignElementsKeepTheirNamespaceAndCase) {
    const std::string dump =
        HtmlTree::Dump(u"<svg><foreignObject><p>x</p></foreignObject><a xlink:href=y /></svg>");
    EXPECT_NE(dump.find("<svg svg>"), std::string::npos) << dump;
    EXPECT_NE(dump.find("<svg foreignObject>"), std::string::npos) << dump;
    EXPECT_NE(dump.find("xlink href=\"y\""), std::string::npos) << dump;
    // The p of an integration point is an HTML element again.
    EXPECT_NE(dump.find("      <p>"), std::string::npos) << dump;
}

} // namespace

namespace {

// A URL-valued attribute is compared as its exact string, but for the
// percent escapes of a mailto: target's address, which a mail program decodes.
TEST(HtmlTree, OnlyMailAddressesAreReadDecoded) {
    const auto same = [](std::u16string_view left, std::u16string_view right) {
        return HtmlTree::Dump(left, HtmlTree::Reading::AsShown) ==
               HtmlTree::Dump(right, HtmlTree::Reading::AsShown);
    };
    EXPECT_TRUE(same(u"<a href=\"mailto:a%40b%2Ec\">", u"<a href=\"mailto:a@b.c\">"));
    EXPECT_TRUE(same(u"<form action=\" MAILTO:a%40b\">", u"<form action=\" MAILTO:a@b\">"));
    EXPECT_TRUE(same(u"<a href=\"&#109;ailto:a&#64;b\">", u"<a href=\"mailto:a@b\">"));
    const std::pair<std::u16string_view, std::u16string_view> different[] = {
        {u"<a href=\"m%61ilto:a\">", u"<a href=\"mailto:a\">"},
        {u"<a href=\"mailto:a?subject=%61\">", u"<a href=\"mailto:a?subject=a\">"},
        {u"<a href=\"xmailto:%61\">", u"<a href=\"xmailto:a\">"},
        {u"<a href=\"p%61th\">", u"<a href=\"path\">"},
        {u"<a href=\"http://%61.b/\">", u"<a href=\"http://a.b/\">"},
        {u"<img src=\"data:image/pn%67,x\">", u"<img src=\"data:image/png,x\">"},
        {u"<a title=\"mailto:%61\">", u"<a title=\"mailto:a\">"},
    };
    for (const auto& [left, right] : different)
        EXPECT_FALSE(same(left, right)) << HtmlTree::ToUtf8(left);
}

} // namespace
