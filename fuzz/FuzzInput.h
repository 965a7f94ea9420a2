#pragma once

// The fuzzer's bytes read as the choices and texts of one run.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}

    // The next byte; 0 once the input is used up.
    std::uint8_t Byte() {
        if (rest_.empty())
            return 0;
        const auto byte = static_cast<std::uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return byte;
    }

    // Text up to a NUL byte (which is dropped) or the end: a byte below 0x80
    // is that character, so markup and addresses are easy for the fuzzer to
    // write; a byte from 0x80 up is followed by two bytes that give any UTF-16
    // unit, low byte first, lone surrogates and NUL included.
    std::u16string Text() {
        std::u16string text;
        while (!rest_.empty()) {
            const std::uint8_t byte = Byte();
            if (byte == 0)
                break;
            if (byte < 0x80) {
                text += static_cast<char16_t>(byte);
                continue;
            }
            const std::uint8_t low = Byte();
            text += static_cast<char16_t>(low | Byte() << 8);
        }
        return text;
    }

    // What is left of the input.
    std::string_view Rest() const { return rest_; }

private:
    std::string_view rest_;
};

// A text on stderr, ASCII as it stands and every other unit as \uXXXX, for
// the report of a failed check.
inline void PrintText(const char* label, std::u16string_view text) {
    std::fprintf(stderr, "%s: \"", label);
    for (const char16_t c : text) {
        if (c >= 0x20 && c < 0x7F)
            std::fputc(static_cast<char>(c), stderr);
        else
            std::fprintf(stderr, "\\u%04X", static_cast<unsigned>(c));
    }
    std::fputs("\"\n", stderr);
}

// Stops the run with a report when a check fails, so the fuzzer keeps the input.
inline void Require(bool condition, const char* check) {
    if (condition)
        return;
    std::fprintf(stderr, "check failed: %s\n", check);
    std::abort();
}
