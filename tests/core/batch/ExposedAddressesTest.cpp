#include "core/batch/ExposedAddresses.h"

#include "core/batch/HtmlPlaces.h"
#include "core/ocr/cSearchMA.h"
#include "core/text/Utf.h"
#include "tests/support/PiecePages.h"

#include <gtest/gtest.h>

namespace {

// Whether encoding can reach an address of the page decides whether the
// whole-page encoding of a folder run touches it.
TEST(HoldsReachableAddress, OnlyAddressesOutsideCommentsScriptsAndStylesCount) {
    const struct {
        const char16_t* page;
        bool reachable;
    } cases[] = {
        {u"<p>a@example.com</p>", true},
        {u"<p title=\"a@example.com\">x</p>", true}, // the first address's tag is still open at it
        {u"<!-- a@example.com -->", false},
        {u"<script>var a = 'a@example.com';</script><style>b@example.com</style>", false},
        {u"<!-- a@example.com --><p>b@example.com</p>", true},
        {u"<p>no address, only an @ sign</p>", false},
        {u"<p>&#97;&#64;example.com</p>", false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(RiskCheck::HoldsReachableAddress(cases[i].page), cases[i].reachable)
            << "case " << i;
}

// The question asked of the whole page: whether any address found stands,
// by the places of the whole page, outside a comment, raw text or markup.
bool ReachableInWholePage(const std::u16string& page) {
    const std::vector<HtmlPlaces::Region> regions = HtmlPlaces::Split(page);
    const std::u16string found = cSearchMA().SearchMailAddress(page);
    std::size_t from = 0;
    for (std::size_t line = 0; line < found.size();) {
        const std::size_t end = found.find(u"\r\n", line);
        const std::u16string address = found.substr(line, end - line);
        line = end + 2;
        const std::size_t start = page.find(address, from);
        from = start + address.size();
        const HtmlPlaces::Region* region = HtmlPlaces::Holding(regions, start, from);
        if (region && region->kind != HtmlPlaces::Kind::Comment &&
            region->kind != HtmlPlaces::Kind::Raw && region->kind != HtmlPlaces::Kind::Markup)
            return true;
    }
    return false;
}

// The answer is found from a part of the page where it can be: it must be
// the answer of the whole page.
TEST(HoldsReachableAddress, AnswersAsTheWholePageDoes) {
    std::mt19937 random(61);
    for (int round = 0; round < 3000; ++round) {
        const std::u16string page = testpages::RandomPage(random);
        EXPECT_EQ(RiskCheck::HoldsReachableAddress(page), ReachableInWholePage(page))
            << Utf::ToUtf8(page);
    }
}

TEST(DroppedLeadingLines, CountsTheEmptyLinesReadTextFileDrops) {
    EXPECT_EQ(RiskCheck::DroppedLeadingLines("\r\n\n\r<p>"), 3u);
    EXPECT_EQ(RiskCheck::DroppedLeadingLines("\xEF\xBB\xBF\n<p>"), 1u);
    EXPECT_EQ(RiskCheck::DroppedLeadingLines(std::string("\xFF\xFE\n\0", 4)), 0u);
    EXPECT_EQ(RiskCheck::DroppedLeadingLines(" \n<p>"), 0u);
}

} // namespace
