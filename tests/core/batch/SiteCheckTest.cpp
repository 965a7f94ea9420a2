#include "core/batch/SiteCheck.h"

#include <gtest/gtest.h>

// A name or an address goes into the JSON reports as a string any JSON
// reader takes back as it was: quotes, backslashes and control characters
// escaped, other text as it stands, and a byte that is no part of valid
// UTF-8 (a file name may hold any) as the replacement character.
TEST(SiteCheck, JsonStringEscapesWhatJsonMust) {
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"", R"("")"},
        {"site/index.html", R"("site/index.html")"},
        {R"(say "hi".html)", R"("say \"hi\".html")"},
        {R"(C:\pages\a.htm)", R"("C:\\pages\\a.htm")"},
        {"line\nbreak\ttab\rcr", R"("line\u000abreak\u0009tab\u000dcr")"},
        {std::string("nul\0one\x01\x1f", 9), R"("nul\u0000one\u0001\u001f")"},
        {"del\x7f/slash", "\"del\x7f/slash\""},
        {"日本語.html", "\"日本語.html\""},
        {"bad\xff.html", R"("bad\ufffd.html")"},
        {"cut\xe6\x97", R"("cut\ufffd\ufffd")"},
        {"\xc3\x28\"", R"("\ufffd(\"")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SiteCheck::JsonString(c.text), c.json) << c.text;
}
