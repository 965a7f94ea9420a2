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

// Eight units a step, and the tail after the last whole step.
TEST(UnitSearch, CountCountsEveryUnitOfItsValue) {
    for (std::size_t size = 0; size < 40; ++size) {
        std::u16string text;
        std::size_t expected = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const bool hit = i % 3 == 0 || i + 1 == size;
            text += hit ? u'\n' : u'\u0a0a'; // the same low byte is no hit
            expected += hit;
        }
        EXPECT_EQ(UnitSearch::Count(text, u'\n'), expected) << size;
    }
    // More of them than a lane of sixteen bits can count.
    EXPECT_EQ(UnitSearch::Count(std::u16string(600'003, u'\n'), u'\n'), 600'003u);
}

} // namespace
