#include "core/text/Utf.h"

#include "core/text/Simd.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Utf {

namespace {

constexpr char32_t Replacement = 0xFFFD;
constexpr std::size_t None = std::string_view::npos;
// Text is converted in blocks of this many input units, each written straight
// into room made for it at the end of the output.
constexpr std::size_t Block = 4096;

bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Makes room for up to room units at the end of out; write fills them from the
// pointer it gets and returns where it stopped, and out ends there.
template <typename String, typename Write>
void AppendThrough(String& out, std::size_t room, Write write) {
    const std::size_t used = out.size();
    out.resize(used + room);
    const auto* end = write(out.data() + used);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

// Most of a page is plain ASCII: it is copied sixteen bytes or units at a
// time. Each copy writes all sixteen to the other width and returns how many
// of them, from the first, were ASCII and, when line breaks matter, neither CR
// nor LF: only those are right and kept.
constexpr std::size_t Lanes = 16;
#if defined(__SSE2__)
unsigned PlainLanes(unsigned notAscii, __m128i bytes, bool lineBreaksMatter) {
    if (lineBreaksMatter)
        notAscii |= static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                           _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')))));
    return static_cast<unsigned>(__builtin_ctz(notAscii | 1u << Lanes));
}

std::size_t CopyPlainAscii(const unsigned char* in, char16_t* out, bool lineBreaksMatter) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
    return PlainLanes(static_cast<unsigned>(_mm_movemask_epi8(bytes)), bytes, lineBreaksMatter);
}

std::size_t CopyPlainAscii(const char16_t* in, char* out, bool lineBreaksMatter) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
    const __m128i bytes = _mm_packus_epi16(low, high);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    // Adding 0x7F80 with saturation sets the top bit of exactly the units from
    // 0x80 up, which the signed packing then keeps as the top bit of a byte.
    const __m128i top = _mm_set1_epi16(0x7F80);
    const __m128i marks = _mm_packs_epi16(_mm_adds_epu16(low, top), _mm_adds_epu16(high, top));
    return PlainLanes(static_cast<unsigned>(_mm_movemask_epi8(marks)), bytes, lineBreaksMatter);
}
std::size_t CopyPlainAscii(const unsigned char* in, char* out, bool lineBreaksMatter) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    return PlainLanes(static_cast<unsigned>(_mm_movemask_epi8(bytes)), bytes, lineBreaksMatter);
}
#else
template <typename From, typename To>
std::size_t CopyPlainAscii(const From* in, To* out, bool lineBreaksMatter) {
    std::size_t plain = 0;
    for (; plain < Lanes && in[plain] < 0x80; ++plain) {
        if (lineBreaksMatter && (in[plain] == '\r' || in[plain] == '\n'))
            break;
        out[plain] = static_cast<To>(in[plain]);
    }
    return plain;
}
#endif

// Takes the plain ASCII from in[i] on, a step at a time, moving i and o past
// it; false when there was none.
template <typename From, typename To>
bool TakePlainAscii(const From* in, std::size_t& i, std::size_t blockEnd, To*& o,
                    bool lineBreaksMatter) {
    if (i + Lanes > blockEnd)
        return false;
    const std::size_t plain = CopyPlainAscii(in + i, o, lineBreaksMatter);
    // A whole step advances by a constant: the processor runs ahead.
    if (plain == Lanes) {
        i += Lanes;
        o += Lanes;
        return true;
    }
    i += plain;
    o += plain;
    return plain > 0;
}

// Length of the UTF-8 sequence a lead byte opens, 0 for a byte that cannot lead.
int SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// The code point of the sequence at in (left bytes available) and its length;
// length 0 when the bytes there are not a valid, complete sequence.
std::pair<char32_t, int> DecodeSequence(const unsigned char* in, std::size_t left) {
    const int length = SequenceLength(in[0]);
    if (length == 0 || static_cast<std::size_t>(length) > left)
        return {0, 0};
    char32_t cp = length == 1 ? in[0] : in[0] & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if ((in[k] & 0xC0) != 0x80)
            return {0, 0};
        cp = (cp << 6) | (in[k] & 0x3F);
    }
    constexpr char32_t Minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < Minimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {0, 0};
    return {cp, length};
}

// The three-byte sequences of CJK text come one after another, many to a
// line: the valid ones that start from in[i] on before blockEnd are taken at
// once, moving i and o past them; false when there was none, leaving any
// other byte, or a sequence that is not valid, to DecodeSequence.
bool TakeThreeByteSequences(const unsigned char* in, std::size_t& i, std::size_t blockEnd,
                            std::size_t size, char16_t*& o) {
    const std::size_t from = i;
    while (i < blockEnd && (in[i] & 0xF0) == 0xE0 && i + 2 < size && (in[i + 1] & 0xC0) == 0x80 &&
           (in[i + 2] & 0xC0) == 0x80) {
        const char32_t cp = (char32_t{in[i]} & 0x0F) << 12 | (char32_t{in[i + 1]} & 0x3F) << 6 |
                            (char32_t{in[i + 2]} & 0x3F);
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
            break;
        *o++ = static_cast<char16_t>(cp);
        i += 3;
    }
    return i > from;
}

char16_t* PutUtf16(char16_t* out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
        *out++ = static_cast<char16_t>(cp);
    }
    return out;
}

char* PutUtf8(char* out, char32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// How many units a line break at i takes: 2 for CR LF, else 1.
template <typename Char>
std::size_t LineBreakLength(const Char* text, std::size_t i, std::size_t size) {
    return text[i] == Char('\r') && i + 1 < size && text[i + 1] == Char('\n') ? 2 : 1;
}

} // namespace

std::size_t AppendFromUtf8(std::string_view bytes, std::u16string& out, bool lineBreaksAsCrLf) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    // Room for a line break made CR LF every sixteen bytes saves copying the text again.
    out.reserve(out.size() + size + (lineBreaksAsCrLf ? size / 16 : 0));
    std::size_t failed = None;
    for (std::size_t i = 0; i < size && failed == None;) {
        const std::size_t blockEnd = std::min(size, i + Block);
        // A line break alone becomes two units; every other byte gives at most one.
        AppendThrough(out, 2 * (blockEnd - i), [&](char16_t* o) {
            while (i < blockEnd) {
                if (TakePlainAscii(in, i, blockEnd, o, lineBreaksAsCrLf))
                    continue;
                if (lineBreaksAsCrLf && (in[i] == '\r' || in[i] == '\n')) {
                    i += LineBreakLength(in, i, size);
                    *o++ = u'\r';
                    *o++ = u'\n';
                } else if (in[i] < 0x80) {
                    *o++ = in[i++];
                } else if (TakeThreeByteSequences(in, i, blockEnd, size, o)) {
                    continue;
                } else {
                    const auto [cp, length] = DecodeSequence(in + i, size - i);
                    if (length == 0) {
                        failed = i;
                        break;
                    }
                    o = PutUtf16(o, cp);
                    i += static_cast<std::size_t>(length);
                }
            }
            return o;
        });
    }
    return failed;
}

std::size_t Utf8RunEnd(std::string_view bytes, std::size_t i) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    while (i < size && in[i] >= 0x80) {
        // The sequences of CJK text, most of what is not ASCII, are told at
        // once: three bytes that are neither overlong nor a surrogate.
        const std::size_t from = i;
        while (i + 2 < size && (in[i] & 0xF0) == 0xE0 && (in[i + 1] & 0xC0) == 0x80 &&
               (in[i + 2] & 0xC0) == 0x80 && !(in[i] == 0xE0 && in[i + 1] < 0xA0) &&
               !(in[i] == 0xED && in[i + 1] >= 0xA0))
            i += 3;
        if (i > from)
            continue;
        const int length = DecodeSequence(in + i, size - i).second;
        if (length == 0)
            return std::string_view::npos;
        i += static_cast<std::size_t>(length);
    }
    return i;
}

namespace {

#if defined(__x86_64__)
// The UTF-8 test 32 bytes at a time, without a branch on what they hold: each
// byte is judged with the three before it by tables of the faults a pair of
// bytes may show (the nibbles of a byte and of the one before it each give
// the faults they allow; a fault all three allow is one), and a byte that
// must go on the sequence of the second or third byte before it must be a
// continuation. Gives where the bytes it has judged end: the start of the last
// sequence they began, which may go on past them; npos when a fault was found.
namespace Faults {
enum : std::uint8_t {
    TooShort = 1 << 0,  // a lead not followed by a continuation
    TooLong = 1 << 1,   // a continuation after ASCII
    Overlong3 = 1 << 2, // E0 before 80-9F
    TooLarge = 1 << 3,  // above U+10FFFF
    Surrogate = 1 << 4, // ED before A0-BF
    Overlong2 = 1 << 5, // C0, C1
    TooLarge1000 = 1 << 6,
    Overlong4 = 1 << 6, // F0 before 80-8F
    TwoConts = 1 << 7,  // a continuation after one: right only where a lead needs it
    Carry = TooShort | TooLong | TwoConts,
    Large = Carry | TooLarge | TooLarge1000,
};
// By the high nibble of the byte before.
constexpr std::uint8_t FirstHigh[16] = {TooLong,
                                        TooLong,
                                        TooLong,
                                        TooLong,
                                        TooLong,
                                        TooLong,
                                        TooLong,
                                        TooLong,
                                        TwoConts,
                                        TwoConts,
                                        TwoConts,
                                        TwoConts,
                                        TooShort | Overlong2,
                                        TooShort,
                                        TooShort | Overlong3 | Surrogate,
                                        TooShort | TooLarge | TooLarge1000 | Overlong4};
// By the low nibble of the byte before.
constexpr std::uint8_t FirstLow[16] = {Carry | Overlong3 | Overlong2 | Overlong4,
                                       Carry | Overlong2,
                                       Carry,
                                       Carry,
                                       Carry | TooLarge,
                                       Large,
                                       Large,
                                       Large,
                                       Large,
                                       Large,
                                       Large,
                                       Large,
                                       Large,
                                       Large | Surrogate,
                                       Large,
                                       Large};
// By the high nibble of the byte itself.
constexpr std::uint8_t SecondHigh[16] = {TooShort,
                                         TooShort,
                                         TooShort,
                                         TooShort,
                                         TooShort,
                                         TooShort,
                                         TooShort,
                                         TooShort,
                                         TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge1000 |
                                             Overlong4,
                                         TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge,
                                         TooLong | Overlong2 | TwoConts | Surrogate | TooLarge,
                                         TooLong | Overlong2 | TwoConts | Surrogate | TooLarge,
                                         TooShort,
                                         TooShort,
                                         TooShort,
                                         TooShort};
} // namespace Faults

// The UTF-8 test 32 bytes at a time, without a branch on what they hold: each
// byte is judged with the three before it by tables of the faults a pair of
// bytes may show (the nibbles of a byte and of the one before it each give
// the faults they allow; a fault all three allow is one), and a byte that
// must go on the sequence of the second or third byte before it must be a
// continuation. Gives where the bytes it has judged end: the start of the last
// sequence they began, which may go on past them; npos when a fault was found.
[[gnu::target("avx2")]] std::size_t WideUtf8Prefix(const unsigned char* in, std::size_t size) {
#define VENTLE_TABLE(name)                                                                         \
    _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Faults::name)))
    const __m256i firstHigh = VENTLE_TABLE(FirstHigh);
    const __m256i firstLow = VENTLE_TABLE(FirstLow);
    const __m256i secondHigh = VENTLE_TABLE(SecondHigh);
#undef VENTLE_TABLE
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    __m256i previous = _mm256_setzero_si256();
    __m256i faults = _mm256_setzero_si256();
    std::size_t i = 0;
    // A sequence the bytes before a block of ASCII began is cut short: a
    // lead in the last byte, one of three or four in the second last, or
    // one of four in the third last.
    const __m256i lastLeads =
        _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xEF),
                         static_cast<char>(0xDF), static_cast<char>(0xBF));
    for (; i + 32 <= size; i += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        if (_mm256_movemask_epi8(bytes) == 0) {
            faults = _mm256_or_si256(faults, _mm256_subs_epu8(previous, lastLeads));
            previous = bytes;
            continue;
        }
        const __m256i joined = _mm256_permute2x128_si256(previous, bytes, 0x21);
        const __m256i before1 = _mm256_alignr_epi8(bytes, joined, 15);
        const __m256i before2 = _mm256_alignr_epi8(bytes, joined, 14);
        const __m256i before3 = _mm256_alignr_epi8(bytes, joined, 13);
        const __m256i pair = _mm256_and_si256(
            _mm256_and_si256(
                _mm256_shuffle_epi8(firstHigh,
                                    _mm256_and_si256(_mm256_srli_epi16(before1, 4), nibble)),
                _mm256_shuffle_epi8(firstLow, _mm256_and_si256(before1, nibble))),
            _mm256_shuffle_epi8(secondHigh, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble)));
        const __m256i third = _mm256_subs_epu8(before2, _mm256_set1_epi8(char(0xE0 - 0x80)));
        const __m256i fourth = _mm256_subs_epu8(before3, _mm256_set1_epi8(char(0xF0 - 0x80)));
        const __m256i needed = _mm256_and_si256(_mm256_or_si256(third, fourth),
                                                _mm256_set1_epi8(static_cast<char>(0x80)));
        faults = _mm256_or_si256(faults, _mm256_xor_si256(needed, pair));
        previous = bytes;
    }
    if (!_mm256_testz_si256(faults, faults))
        return None;
    // The last sequence begun may go on past the bytes judged.
    std::size_t start = i;
    while (start > 0 && i - start < 3 && (in[start - 1] & 0xC0) == 0x80)
        --start;
    if (start > 0 && in[start - 1] >= 0xC0)
        --start;
    return start;
}
#endif

} // namespace

bool IsUtf8(std::string_view bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t size = bytes.size();
#if defined(__x86_64__)
    if (Simd::Avx2()) {
        const std::size_t judged = WideUtf8Prefix(in, size);
        if (judged == None)
            return false;
        in += judged;
        size -= judged;
        bytes.remove_prefix(judged);
    }
#endif
    for (std::size_t i = 0; i < size;) {
#if defined(__SSE2__)
        // Runs of ASCII are passed over four steps at a time.
        while (i + 4 * Lanes <= size) {
            const auto* at = reinterpret_cast<const __m128i*>(in + i);
            const __m128i any =
                _mm_or_si128(_mm_or_si128(_mm_loadu_si128(at), _mm_loadu_si128(at + 1)),
                             _mm_or_si128(_mm_loadu_si128(at + 2), _mm_loadu_si128(at + 3)));
            if (_mm_movemask_epi8(any) != 0)
                break;
            i += 4 * Lanes;
        }
        if (i + Lanes <= size) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            const auto notAscii = static_cast<unsigned>(_mm_movemask_epi8(block));
            if (notAscii == 0) {
                i += Lanes;
                continue;
            }
            i += static_cast<std::size_t>(__builtin_ctz(notAscii));
        }
#endif
        if (in[i] < 0x80) {
            ++i;
            continue;
        }
        i = Utf8RunEnd(bytes, i);
        if (i == std::string_view::npos)
            return false;
    }
    return true;
}

namespace {
std::size_t AppendCheckedUtf8Stepwise(std::string_view bytes, std::string& out);
}

std::size_t AppendCheckedUtf8(std::string_view bytes, std::string& out) {
    // Valid bytes, nearly all a page has, take two quick passes: the test,
    // then the line breaks. The sequence the bytes may end in the middle of
    // is left to the checked steps, which tell where the valid bytes end.
    std::size_t whole = bytes.size();
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if (c >= 0xC0)
            whole = bytes.size() - back;
        if (c < 0x80 || c >= 0xC0)
            break;
    }
    const std::string_view start = bytes.substr(0, whole);
    if (!IsUtf8(start))
        return AppendCheckedUtf8Stepwise(bytes, out);
    AppendWithLineBreaks(start, "\r\n", out);
    const std::size_t failed = AppendCheckedUtf8Stepwise(bytes.substr(whole), out);
    return failed == None ? None : whole + failed;
}

namespace {

// AppendCheckedUtf8 a byte at a time where the bytes need it.
std::size_t AppendCheckedUtf8Stepwise(std::string_view bytes, std::string& out) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    out.reserve(out.size() + size + size / 16);
    std::size_t failed = None;
    for (std::size_t i = 0; i < size && failed == None;) {
        const std::size_t blockEnd = std::min(size, i + Block);
        // A line break alone becomes two bytes; a sequence may end after the block.
        AppendThrough(out, 2 * (blockEnd - i) + 4, [&](char* o) {
            // The three-byte sequences are checked by decoding them, here
            // into units nobody reads.
            char16_t units[Block / 3 + 2];
            char16_t* wide = units;
            while (i < blockEnd) {
                if (TakePlainAscii(in, i, blockEnd, o, true))
                    continue;
                if (in[i] == '\r' || in[i] == '\n') {
                    i += LineBreakLength(in, i, size);
                    *o++ = '\r';
                    *o++ = '\n';
                } else if (in[i] < 0x80) {
                    *o++ = static_cast<char>(in[i++]);
                } else if (const std::size_t from = i;
                           TakeThreeByteSequences(in, i, blockEnd, size, wide)) {
                    o = std::copy(in + from, in + i, o);
                    wide = units;
                } else {
                    const int length = DecodeSequence(in + i, size - i).second;
                    if (length == 0) {
                        failed = i;
                        break;
                    }
                    o = std::copy(in + i, in + i + length, o);
                    i += static_cast<std::size_t>(length);
                }
            }
            return o;
        });
    }
    return failed;
}

} // namespace

// Where the next CR or LF is from start on; the text's size when none is.
std::size_t NextLineBreak(std::string_view bytes, std::size_t start) {
#if defined(__SSE2__)
    for (; start + Lanes <= bytes.size(); start += Lanes) {
        const __m128i block =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + start));
        const auto marks = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r')),
                                           _mm_cmpeq_epi8(block, _mm_set1_epi8('\n')))));
        if (marks != 0)
            return start + static_cast<std::size_t>(__builtin_ctz(marks));
    }
#endif
    while (start < bytes.size() && bytes[start] != '\r' && bytes[start] != '\n')
        ++start;
    return start;
}

void AppendWithLineBreaks(std::string_view bytes, std::string_view lineBreak, std::string& out) {
    // To LF only a CR changes anything: bytes that hold none, as the engine
    // writes a page whose line breaks are LF, are copied in one piece.
    if (lineBreak == "\n") {
        for (std::size_t i = 0; i < bytes.size();) {
            const std::size_t at = std::min(bytes.find('\r', i), bytes.size());
            out.append(bytes.substr(i, at - i));
            if (at == bytes.size())
                return;
            out += '\n';
            i = at + LineBreakLength(bytes.data(), at, bytes.size());
        }
        return;
    }
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t at = NextLineBreak(bytes, i);
        out.append(bytes.substr(i, at - i));
        if (at == bytes.size())
            return;
        out.append(lineBreak);
        i = at + LineBreakLength(bytes.data(), at, bytes.size());
    }
}

std::size_t AppendUtf8(std::u16string_view text, std::string& out,
                       std::optional<std::string_view> lineBreak) {
    const char16_t* in = text.data();
    const std::size_t size = text.size();
    // Markup and references are ASCII: about one byte per unit.
    out.reserve(out.size() + size + size / 8);
    const std::size_t perUnit = std::max<std::size_t>(3, lineBreak ? lineBreak->size() : 0);
    std::size_t failed = None;
    for (std::size_t i = 0; i < size && failed == None;) {
        const std::size_t blockEnd = std::min(size, i + Block);
        // One unit more for a surrogate pair that ends after the block.
        AppendThrough(out, perUnit * (blockEnd - i + 1), [&](char* o) {
            while (i < blockEnd) {
                if (TakePlainAscii(in, i, blockEnd, o, lineBreak.has_value()))
                    continue;
                const char32_t c = in[i];
                if (lineBreak && (c == u'\r' || c == u'\n')) {
                    i += LineBreakLength(in, i, size);
                    o = std::copy(lineBreak->begin(), lineBreak->end(), o);
                } else if (c < 0x80) {
                    *o++ = static_cast<char>(c);
                    ++i;
                } else if (IsHighSurrogate(c) && i + 1 < size && IsLowSurrogate(in[i + 1])) {
                    o = PutUtf8(o, 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00));
                    i += 2;
                } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
                    failed = i;
                    break;
                } else {
                    o = PutUtf8(o, c);
                    ++i;
                }
            }
            return o;
        });
    }
    return failed;
}

std::u16string FromUtf8(std::string_view bytes) {
    std::u16string out;
    for (std::size_t bad; (bad = AppendFromUtf8(bytes, out)) != None;) {
        out.push_back(static_cast<char16_t>(Replacement));
        bytes.remove_prefix(bad + 1);
    }
    return out;
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    for (std::size_t lone; (lone = AppendUtf8(text, out)) != None;) {
        char bytes[3];
        out.append(bytes, PutUtf8(bytes, Replacement));
        text.remove_prefix(lone + 1);
    }
    return out;
}

std::u16string WithLineBreaks(std::u16string_view text, std::u16string_view lineBreak) {
    std::u16string out;
    const std::size_t size = text.size();
    out.reserve(size + size / 16);
    const std::size_t perUnit = std::max<std::size_t>(1, lineBreak.size());
    for (std::size_t i = 0; i < size;) {
        const std::size_t blockEnd = std::min(size, i + Block);
        AppendThrough(out, perUnit * (blockEnd - i), [&](char16_t* o) {
            while (i < blockEnd) {
                if (text[i] == u'\r' || text[i] == u'\n') {
                    i += LineBreakLength(text.data(), i, size);
                    o = std::copy(lineBreak.begin(), lineBreak.end(), o);
                } else {
                    *o++ = text[i++];
                }
            }
            return o;
        });
    }
    return out;
}

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

} // namespace Utf
