#pragma once

#include <cstddef>
#include <string_view>

// Searches of UTF-16 text that read many units a step, for the long runs of a
// page between the few characters a scan stops at.
namespace UnitSearch {

// Where the first a or b stands in text at or after from; npos when none.
std::size_t FindEither(std::u16string_view text, std::size_t from, char16_t a, char16_t b);

// Where the first c stands in text at or after from; npos when none.
inline std::size_t Find(std::u16string_view text, std::size_t from, char16_t c) {
    return FindEither(text, from, c, c);
}

// How many lines end in text from `from` to before `to`: one at each LF, and
// at each CR that no LF follows (the unit at `to` counts as following).
std::size_t LineEnds(std::u16string_view text, std::size_t from, std::size_t to);

} // namespace UnitSearch
