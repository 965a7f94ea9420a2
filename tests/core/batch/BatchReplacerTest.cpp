#include "core/batch/BatchReplacer.h"

#include "ocr/ReplacedText.h"
#include "ocr/cSearchMA.h"

#include <gtest/gtest.h>
#include <random>

namespace {

struct Step {
    std::u16string find;
    std::u16string replacement;
};

// What whole-page passes make of the page.
std::u16string ReplacedPassByPass(const std::u16string& page, const std::vector<Step>& steps) {
    ReplacedText text(page);
    for (const auto& step : steps)
        text.ReplaceAll(step.find, step.replacement);
    return text.Text();
}

std::u16string ReplacedInPieces(const std::u16string& page, const std::vector<Step>& steps) {
    BatchReplacer replacer(page, cSearchMA().SearchMailAddress(page));
    for (const auto& step : steps)
        replacer.ReplaceAll(step.find, step.replacement);
    return replacer.Text();
}

// The three passes an address turn makes, with the given replacements.
std::vector<Step> Turn(const std::u16string& a, const std::u16string& link,
                       const std::u16string& value, const std::u16string& plain) {
    return {{u"href=\"mailto:" + a + u"\"", link}, {u"=\"" + a + u"\"", value}, {a, plain}};
}

} // namespace

TEST(BatchReplacer, GivesTheResultOfWholePagePasses) {
    struct Case {
        std::u16string page;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // Link target, whole attribute value, plain text.
        {u"<a href=\"mailto:a@b.c\" title=\"a@b.c\">a@b.c</a> and a@b.c.",
         Turn(u"a@b.c", u"href=\"L\"", u"=\"V\"", u"P")},
        // A shorter address also matches inside a longer one.
        {u"x@y.co x@y.com", Turn(u"x@y.co", u"1", u"2", u"3")},
        // Overlapping candidates: the left one wins.
        {u"a@a@a", Turn(u"a@a", u"", u"", u"[]")},
        // A replacement next to the page's text makes no new occurrence.
        {u"q@r q@rc@d zc@d", {{u"q@r", u"z"}, {u"zc@d", u"W"}}},
        // A replacement that brings in an "@" or the address of its own.
        {u"m@n o@p", {{u"m@n", u"o@p"}, {u"o@p", u"!"}}},
        {u"m@n m@n", {{u"m@n", u"xm@n"}, {u"m@n", u"xm@n"}}},
        // Strings without an "@" (the extra strings) and empty ones.
        {u"keep e@f keep", {{u"keep", u"k"}, {u"", u"x"}, {u"e@f", u"E"}}},
        // Text around the pieces stays, and so does an address outside the list.
        {u"<p>no@list</p>", {{u"other@x", u"-"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplacedInPieces(c.page, c.steps), ReplacedPassByPass(c.page, c.steps));
}

TEST(BatchReplacer, KnowsWhenAnAddressIsGone) {
    BatchReplacer replacer(u"a@b.c x a@b.cd a@b.c", u"a@b.c\r\na@b.cd\r\na@b.c\r\n");
    replacer.ReplaceAll(u"a@b.cd", u"1");
    EXPECT_TRUE(replacer.MayContain(u"a@b.c"));
    replacer.ReplaceAll(u"a@b.c", u"2");
    EXPECT_FALSE(replacer.MayContain(u"a@b.c"));
    EXPECT_FALSE(replacer.MayContain(u"a@b.cd"));
    EXPECT_TRUE(replacer.MayContain(u"not@listed")); // unknown: it may
    replacer.ReplaceAll(u"x", u"a@b.c");             // whole-page passes from here on
    EXPECT_FALSE(replacer.MayContain(u"a@b.c"));     // what a pass put in does not count
    EXPECT_EQ(replacer.Text(), u"2 a@b.c 1 2");
}

// Random pages made of address characters, signs and markup, with random
// replacements, against the whole-page passes.
TEST(BatchReplacer, MatchesWholePagePassesOnGeneratedPages) {
    std::mt19937 random(20261222);
    const std::u16string pageChars = u"ab.-@@\"=: <>\r\nhrefmailto";
    const std::u16string replacementChars = u"ab.-\"=&#;x ";
    auto text = [&](const std::u16string& chars, std::size_t length) {
        std::u16string s;
        for (std::size_t i = 0; i < length; ++i)
            s += chars[random() % chars.size()];
        return s;
    };
    for (int round = 0; round < 2000; ++round) {
        const std::u16string page = text(pageChars, 1 + random() % 60);
        std::u16string addresses = cSearchMA().SearchMailAddress(page);
        std::vector<Step> steps;
        while (!addresses.empty()) {
            const size_t end = addresses.find(u"\r\n");
            const std::u16string a = addresses.substr(0, end);
            addresses.erase(0, end + 2);
            for (auto& step :
                 Turn(a, text(replacementChars, random() % 8), text(replacementChars, random() % 8),
                      text(replacementChars, random() % 8)))
                steps.push_back(step);
        }
        ASSERT_EQ(ReplacedInPieces(page, steps), ReplacedPassByPass(page, steps))
            << "round " << round;
    }
}
