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

// A line ends at LF, at CR alone, and once at CR LF, also where the CR LF
// falls across a step of eight or the end of the part counted.
TEST(UnitSearch, LineEndsCountsEachKindOfLineBreakOnce) {
    for (const std::u16string_view lineBreak : {u"\n", u"\r", u"\r\n"})
        for (std::size_t line = 0; line < 12; ++line) {
            std::u16string text;
            for (int i = 0; i < 5; ++i)
                text.append(line, u'x').append(lineBreak);
            EXPECT_EQ(UnitSearch::LineEnds(text, 0, text.size()), 5u) << line;
            EXPECT_EQ(UnitSearch::LineEnds(text + u"tail", 0, text.size() + 4), 5u) << line;
        }
    // Counted up to the LF of a CR LF, the CR is not a line end of its own.
    EXPECT_EQ(UnitSearch::LineEnds(u"a\r\nb\rc", 0, 2), 0u);
    EXPECT_EQ(UnitSearch::LineEnds(u"a\r\nb\rc", 2, 6), 2u);
    EXPECT_EQ(UnitSearch::LineEnds(u"a\r", 0, 2), 1u);
    // More of them than a lane of sixteen bits can count.
    EXPECT_EQ(UnitSearch::LineEnds(std::u16string(600'003, u'\n'), 0, 600'003), 600'003u);
}

} // namespace
