#include "core/text/UnitSearch.h"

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

} // namespace UnitSearch
