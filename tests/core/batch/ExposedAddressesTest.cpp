#include "core/batch/ExposedAddresses.h"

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

TEST(DroppedLeadingLines, CountsTheEmptyLinesReadTextFileDrops) {
    EXPECT_EQ(RiskCheck::DroppedLeadingLines("\r\n\n\r<p>"), 3u);
    EXPECT_EQ(RiskCheck::DroppedLeadingLines("\xEF\xBB\xBF\n<p>"), 1u);
    EXPECT_EQ(RiskCheck::DroppedLeadingLines(std::string("\xFF\xFE\n\0", 4)), 0u);
    EXPECT_EQ(RiskCheck::DroppedLeadingLines(" \n<p>"), 0u);
}

} // namespace
