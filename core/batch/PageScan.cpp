#include "core/batch/PageScan.h"

#include "core/batch/HtmlSteps.h"
#include "core/text/Simd.h"
#include "core/text/Utf.h"
#include "engine/HtmlText.h"

#include <algorithm>
#include <iterator>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace RiskCheck {
namespace {

// The bytes from one place to another that go on a character, and the
// characters of four bytes among them, two UTF-16 units each.
struct Tally {
    std::size_t continuations = 0;
    std::size_t longCharacters = 0;
};

#ifdef __SSE2__
constexpr std::size_t Lanes = 16;

__m128i Load(std::string_view page, std::size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(page.data() + at));
}

unsigned Mask(__m128i lanes) {
    return static_cast<unsigned>(_mm_movemask_epi8(lanes));
}

std::size_t Sum(__m128i counts) {
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    return static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
           static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}

// Sixteen counts side by side, each taken into its whole before it can
// overflow: 255 blocks at most.
struct Counts {
    __m128i lineEnds = _mm_setzero_si128();
    __m128i continuations = _mm_setzero_si128();
    __m128i longCharacters = _mm_setzero_si128();

    // A block of bytes beyond ASCII.
    void Characters(__m128i block) {
        const __m128i leadOrAscii = _mm_set1_epi8(-64); // 0xC0: continuations sit below it
        const __m128i beforeLongLead = _mm_set1_epi8(-17);
        continuations = _mm_sub_epi8(continuations, _mm_cmplt_epi8(block, leadOrAscii));
        longCharacters =
            _mm_sub_epi8(longCharacters, _mm_and_si128(_mm_cmpgt_epi8(block, beforeLongLead),
                                                       _mm_cmplt_epi8(block, _mm_setzero_si128())));
    }
};

constexpr int MostBlocks = 255;
#endif

void CountByte(unsigned char byte, Tally& tally) {
    tally.continuations += (byte & 0xC0) == 0x80;
    tally.longCharacters += byte >= 0xF0;
}

Tally TallyOf(std::string_view page, std::size_t from, std::size_t to) {
    Tally tally;
    std::size_t at = from;
#ifdef __SSE2__
    while (at + Lanes <= to) {
        Counts counts;
        for (int block = 0; block < MostBlocks && at + Lanes <= to; ++block, at += Lanes) {
            const __m128i bytes = Load(page, at);
            if (Mask(bytes))
                counts.Characters(bytes);
        }
        tally.continuations += Sum(counts.continuations);
        tally.longCharacters += Sum(counts.longCharacters);
    }
#endif
    for (; at < to; ++at)
        CountByte(static_cast<unsigned char>(page[at]), tally);
    return tally;
}

// Whether the marker word stands with its sign at `at`, in any letters.
bool WordAt(std::string_view page, std::size_t at, std::u16string_view word, char sign) {
    const std::size_t before = word.find(static_cast<char16_t>(sign));
    return at >= before &&
           HtmlText::StartsWithIgnoringCase(
               std::u8string_view(reinterpret_cast<const char8_t*>(page.data()), page.size())
                   .substr(at - before),
               word);
}

// What a pass keeps of the way it goes: the lines that end on it and the
// characters it holds.
struct Way {
    std::size_t lineEnds = 0;
    Tally tally;
};

// Where the last CR or LF from one place to another stands, which one does.
// Lines are short: it is looked for from the end.
std::size_t LastBreak(std::string_view page, std::size_t from, std::size_t to) {
    std::size_t at = to;
#ifdef __SSE2__
    for (; at >= from + Lanes; at -= Lanes) {
        const __m128i bytes = Load(page, at - Lanes);
        if (const unsigned breaks = Mask(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')))))
            return at - Lanes + 31 - static_cast<std::size_t>(__builtin_clz(breaks));
    }
#endif
    while (at > from && page[at - 1] != '\n' && page[at - 1] != '\r')
        --at;
    return at - 1;
}

#if defined(__x86_64__)
// A set of small letters as two tables by nibble: the low nibble gives the
// high nibbles (6 and 7, as bits 1 and 2) it goes with in the set.
struct LetterTables {
    std::uint8_t low[16] = {};
    std::uint8_t high[16] = {0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0};
};
constexpr LetterTables TablesOf(std::string_view letters) {
    LetterTables tables;
    for (const char letter : letters)
        tables.low[letter & 0xF] |= (letter >> 4) == 6 ? 1 : 2;
    return tables;
}
constexpr LetterTables SwitchFirsts = TablesOf(HtmlPlaces::SwitchFirsts);
constexpr LetterTables SwitchSeconds = TablesOf(HtmlPlaces::SwitchSeconds);

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Load32(std::string_view page,
                                                                  std::size_t at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(page.data() + at));
}

[[gnu::target("avx2"), gnu::always_inline]] inline unsigned Mask32(__m256i lanes) {
    return static_cast<unsigned>(_mm256_movemask_epi8(lanes));
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Table32(const std::uint8_t* table) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
}

// The sum of 32 counts side by side.
[[gnu::target("avx2"), gnu::always_inline]] inline std::size_t Sum32(__m256i counts) {
    const __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
    return static_cast<std::size_t>(_mm256_extract_epi64(sums, 0)) +
           static_cast<std::size_t>(_mm256_extract_epi64(sums, 1)) +
           static_cast<std::size_t>(_mm256_extract_epi64(sums, 2)) +
           static_cast<std::size_t>(_mm256_extract_epi64(sums, 3));
}

// Of 32 bytes, a byte that is not zero for each that is a letter of the set,
// in either case.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i LettersOf(__m256i bytes,
                                                                     const LetterTables& set) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i small = _mm256_or_si256(bytes, _mm256_set1_epi8(0x20));
    return _mm256_and_si256(
        _mm256_shuffle_epi8(Table32(set.low), _mm256_and_si256(small, nibble)),
        _mm256_shuffle_epi8(Table32(set.high),
                            _mm256_and_si256(_mm256_srli_epi16(small, 4), nibble)));
}

// The pass 32 bytes at a time, each part of it without a branch on what the
// bytes hold but for the rare "<" that may switch and the marker's signs:
// gives where it stopped.
template <typename Sign>
[[gnu::target("avx2")]] std::size_t WidePass(std::string_view page, std::size_t at, std::size_t to,
                                             Way& way, std::vector<std::size_t>& switches,
                                             Sign sign) {
    const __m256i lf = _mm256_set1_epi8('\n');
    const std::size_t from = at;
    std::size_t lineEnds = 0, continuations = 0;
    // Characters of four bytes are rare: only whether one stands on the way
    // is kept, and they are counted again where one does.
    __m256i longLeads = _mm256_setzero_si256();
    // The blocks that hold a sign or a "<" that may switch, asked about
    // after the blocks, so that no call inside them takes the registers.
    struct Rare {
        std::size_t at;
        unsigned signs;
        unsigned opens;
    } rare[16];
    // Each block also reads the two bytes after it.
    const std::size_t end = std::min(to + 2, page.size());
    while (at + 34 <= end) {
        std::size_t rares = 0;
        // Counts side by side in bytes, taken into the whole before they
        // can overflow.
        __m256i ends = _mm256_setzero_si256();
        __m256i conts = _mm256_setzero_si256();
        for (int blocks = 0; blocks < 255 && rares < std::size(rare) && at + 34 <= end;
             ++blocks, at += 32) {
            const __m256i bytes = Load32(page, at);
            const __m256i next = Load32(page, at + 1);
            const __m256i isLf = _mm256_cmpeq_epi8(bytes, lf);
            const __m256i isCr = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r'));
            ends = _mm256_sub_epi8(
                ends,
                _mm256_or_si256(isLf, _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), isCr)));
            conts = _mm256_sub_epi8(conts, _mm256_cmpgt_epi8(_mm256_set1_epi8(-64), bytes));
            longLeads = _mm256_or_si256(
                longLeads, _mm256_subs_epu8(bytes, _mm256_set1_epi8(static_cast<char>(0xEF))));
            const unsigned signs =
                Mask32(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('_')),
                                       _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(':'))));
            // Both letters after a "<" are of their sets where the smaller
            // of their marks is not zero.
            const __m256i letters = _mm256_min_epu8(LettersOf(next, SwitchFirsts),
                                                    LettersOf(Load32(page, at + 2), SwitchSeconds));
            const unsigned opens =
                Mask32(_mm256_andnot_si256(_mm256_cmpeq_epi8(letters, _mm256_setzero_si256()),
                                           _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('<'))));
            if (signs | opens)
                rare[rares++] = {at, signs, opens};
        }
        lineEnds += Sum32(ends);
        continuations += Sum32(conts);
        for (std::size_t i = 0; i < rares; ++i) {
            for (unsigned signs = rare[i].signs; signs; signs &= signs - 1)
                sign(rare[i].at + static_cast<std::size_t>(__builtin_ctz(signs)));
            for (unsigned opens = rare[i].opens; opens; opens &= opens - 1) {
                const std::size_t open =
                    rare[i].at + static_cast<std::size_t>(__builtin_ctz(opens));
                if (HtmlPlaces::MaySwitch(page, open))
                    switches.push_back(open);
            }
        }
    }
    way.lineEnds += lineEnds;
    way.tally.continuations += continuations;
    if (!_mm256_testz_si256(longLeads, longLeads))
        way.tally.longCharacters += TallyOf(page, from, at).longCharacters;
    return at;
}
#endif

} // namespace

std::size_t PageScan::UnitsOf(std::string_view page, std::size_t from, std::size_t to) {
    const Tally tally = TallyOf(page, from, to);
    return to - from - tally.continuations + tally.longCharacters;
}

// A "_" or ":" at `at`: the sign of a marker word.
void PageScan::Sign(std::size_t at) {
    marker_ =
        marker_ || WordAt(page_, at, u"email_off", '_') || WordAt(page_, at, u"ventlecraft:", ':');
}

template <bool count> void PageScan::Pass(std::size_t to) {
    const std::size_t size = page_.size();
    std::size_t at = at_;
    Way way;
#if defined(__x86_64__)
    if (count && Simd::Avx2())
        at = WidePass(page_, at, to, way, switches_, [this](std::size_t sign) { Sign(sign); });
#endif
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    // Each block also reads the byte after it: CR LF, and the letter after "<".
    while (at + Lanes <= to && at + Lanes + 1 <= size) {
        Counts counts;
        for (int block = 0; block < MostBlocks && at + Lanes <= to && at + Lanes + 1 <= size;
             ++block, at += Lanes) {
            const __m128i bytes = Load(page_, at);
            if (count) {
                const __m128i isLf = _mm_cmpeq_epi8(bytes, lf);
                const __m128i isCr = _mm_cmpeq_epi8(bytes, cr);
                __m128i ends = isLf;
                if (Mask(isCr))
                    ends = _mm_or_si128(
                        isLf, _mm_andnot_si128(_mm_cmpeq_epi8(Load(page_, at + 1), lf), isCr));
                counts.lineEnds = _mm_sub_epi8(counts.lineEnds, ends);
            }
            if (count && Mask(bytes))
                counts.Characters(bytes);
            for (unsigned signs = Mask(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')),
                                                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8(':'))));
                 signs; signs &= signs - 1)
                Sign(at + static_cast<std::size_t>(__builtin_ctz(signs)));
            if (!count)
                continue;
            const unsigned opens = Mask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')));
            if (!opens)
                continue;
            // A "<" before a letter from "i" to "x", in either case, as every
            // first letter of MaySwitch is, is asked about.
            const __m128i fromI = _mm_sub_epi8(
                _mm_or_si128(Load(page_, at + 1), _mm_set1_epi8(0x20)), _mm_set1_epi8('i'));
            const __m128i inRange =
                _mm_cmpeq_epi8(_mm_min_epu8(fromI, _mm_set1_epi8('x' - 'i')), fromI);
            for (unsigned hits = opens & Mask(inRange); hits; hits &= hits - 1) {
                const std::size_t open = at + static_cast<std::size_t>(__builtin_ctz(hits));
                if (HtmlPlaces::MaySwitch(page_, open))
                    switches_.push_back(open);
            }
        }
        if (count) {
            way.lineEnds += Sum(counts.lineEnds);
            way.tally.continuations += Sum(counts.continuations);
            way.tally.longCharacters += Sum(counts.longCharacters);
        }
    }
#endif
    for (; at < to; ++at) {
        const auto byte = static_cast<unsigned char>(page_[at]);
        if (byte == '_' || byte == ':')
            Sign(at);
        if (!count)
            continue;
        CountByte(byte, way.tally);
        if (byte == '\n' || byte == '\r') {
            way.lineEnds += byte == '\n' || at + 1 >= size || page_[at + 1] != '\n';
        } else if (byte == '<' && HtmlPlaces::MaySwitch(page_, at)) {
            switches_.push_back(at);
        }
    }
    if (!count)
        return;
    line_ += way.lineEnds;
    unit_ += to - at_ - way.tally.continuations + way.tally.longCharacters;
    // Every CR or LF on the way ends a line there (the way ends before an LF
    // that follows a CR), and most ways hold none: the column counts on, or
    // from the last one.
    if (way.lineEnds == 0) {
        column_ += to - at_ - way.tally.continuations;
    } else {
        const std::size_t lineStart = LastBreak(page_, at_, to) + 1;
        column_ = 1 + to - lineStart - TallyOf(page_, lineStart, to).continuations;
    }
}

void PageScan::MoveTo(std::size_t to) {
    if (to <= at_)
        return;
    Pass<true>(to);
    at_ = to;
}

bool PageScan::PlainPage() {
    Pass<false>(page_.size());
    at_ = page_.size();
    return !marker_ && Utf::IsUtf8(page_);
}

} // namespace RiskCheck
