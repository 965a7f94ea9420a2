#include "core/text/UnitSearch.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The search reads eight characters a step: a hit in any of them, in the
// tail after the last whole step, or before where the search starts.
TEST(UnitSearch, FindEitherFindsTheFirstOfTwoCharactersFromWhereItStarts) {
    for (std::size_t size = 0; size < 40; ++size)
        for (std::size_t hit = 0; hit <= size; ++hit) {
            std::u16string text(size, u'x');
            if (hit < size)
                text[hit] = hit % 2 ? u'<' : u'&';
            for (const std::size_t from : {std::size_t{0}, hit, hit + 1}) {
                const std::size_t expected = hit < size && from <= hit ? hit : text.npos;
                EXPECT_EQ(UnitSearch::FindEither(text, from, u'<', u'&'), expected)
                    << size << " " << hit << " " << from;
            }
        }
    EXPECT_EQ(UnitSearch::FindEither(u"ab\u3c00<", 0, u'<', u'<'), 3u); // the high byte is no hit
}

} // namespace
