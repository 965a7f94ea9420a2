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

std::size_t Count(std::u16string_view text, char16_t c) {
    std::size_t count = 0;
    std::size_t at = 0;
#ifdef __SSE2__
    const __m128i want = _mm_set1_epi16(static_cast<short>(c));
    const __m128i one = _mm_set1_epi16(1);
    // Eight counts side by side, each taken into the whole before it can overflow.
    constexpr std::size_t Steps = 32768;
    while (at + 8 <= text.size()) {
        __m128i counts = _mm_setzero_si128();
        for (std::size_t step = 0; step < Steps && at + 8 <= text.size(); ++step, at += 8) {
            const __m128i eight =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
            counts = _mm_add_epi16(counts, _mm_and_si128(_mm_cmpeq_epi16(eight, want), one));
        }
        alignas(16) std::uint16_t lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), counts);
        for (const std::uint16_t lane : lanes)
            count += lane;
    }
#endif
    for (; at < text.size(); ++at)
        count += text[at] == c;
    return count;
}

} // namespace UnitSearch
