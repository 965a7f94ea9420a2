#pragma once

#include <cstddef>
#include <string_view>

// A character of two or more bytes of valid UTF-8 text, from its lead byte
// on: its code point and how many bytes it takes.
struct Utf8Char {
    char32_t code;
    std::size_t length;
};
inline Utf8Char DecodeUtf8(std::u8string_view text, std::size_t pos) {
    const char32_t lead = text[pos];
    if (lead < 0xE0)
        return {((lead & 0x1F) << 6) | (text[pos + 1] & 0x3F), 2};
    if (lead < 0xF0)
        return {((lead & 0x0F) << 12) | ((text[pos + 1] & 0x3F) << 6) | (text[pos + 2] & 0x3F), 3};
    return {((lead & 0x07) << 18) | ((text[pos + 1] & 0x3F) << 12) | ((text[pos + 2] & 0x3F) << 6) |
                (text[pos + 3] & 0x3F),
            4};
}

// Hands put the UTF-16 units of a code point: beyond U+FFFF, the two halves
// of its surrogate pair.
template <typename Put> void PutUtf16Units(char32_t code, Put put) {
    if (code < 0x10000) {
        put(static_cast<char16_t>(code));
        return;
    }
    put(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
    put(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
}
