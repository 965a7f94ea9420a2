#include "core/text/UnitSearch.h"

#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace UnitSearch {

std::size_t FindEither(std::u16string_view text, std::size_t from, char16_t a, char16_t b) {
    std::size_t at = from;
#ifdef __SSE2__
    const __m128i wantA = _mm_set1_epi16(static_cast<short>(a));
    const __m128i wantB = _mm_set1_epi16(static_cast<short>(b));
    for (; at + 8 <= text.size(); at += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const int hits = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi16(eight, wantA), _mm_cmpeq_epi16(eight, wantB)));
        if (hits)
            return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits))) / 2;
    }
#endif
    for (; at < text.size(); ++at)
        if (text[at] == a || text[at] == b)
            return at;
    return text.npos;
}

std::size_t LineEnds(std::u16string_view text, std::size_t from, std::size_t to) {
    std::size_t ends = 0;
    std::size_t at = from;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i one = _mm_set1_epi16(1);
    // Eight counts side by side, each taken into the whole before it can
    // overflow. Each step also reads the unit after it, to tell CR LF.
    constexpr std::size_t Steps = 32768;
    while (at + 8 <= to && at + 9 <= text.size()) {
        __m128i counts = _mm_setzero_si128();
        for (std::size_t step = 0; step < Steps && at + 8 <= to && at + 9 <= text.size();
             ++step, at += 8) {
            const __m128i eight =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
            const __m128i next =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + 1));
            const __m128i end = _mm_or_si128(
                _mm_cmpeq_epi16(eight, lf),
                _mm_andnot_si128(_mm_cmpeq_epi16(next, lf), _mm_cmpeq_epi16(eight, cr)));
            counts = _mm_add_epi16(counts, _mm_and_si128(end, one));
        }
        alignas(16) std::uint16_t lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), counts);
        for (const std::uint16_t lane : lanes)
            ends += lane;
    }
#endif
    for (; at < to; ++at)
        ends += text[at] == u'\n' ||
                (text[at] == u'\r' && (at + 1 >= text.size() || text[at + 1] != u'\n'));
    return ends;
}

} // namespace UnitSearch
