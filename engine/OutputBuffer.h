#pragma once

#include "engine/CharRef.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

// Collects output in a small fixed block and appends it to the string in large
// runs: a character or a reference then costs a few plain stores instead of a
// string append with its capacity check and terminator.
class OutputBuffer {
public:
    explicit OutputBuffer(std::u16string& out) : mOut(out), mStart(out.size()) {}
    ~OutputBuffer() { Flush(); }
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void Put(char16_t c) {
        mBlock[mUsed++] = c;
        FlushWhenFull();
    }
    void Put(std::u16string_view text) {
        if (text.size() > Slack) {
            Flush();
            mOut += text;
            return;
        }
        text.copy(mBlock + mUsed, text.size());
        mUsed += text.size();
        FlushWhenFull();
    }
    // Writes a reference form with one of the CharRef writers; returns its
    // length, 0 when the code has no such form.
    template <typename Writer> std::size_t Put(Writer writer, char16_t code) {
        const std::size_t length = writer(code, mBlock + mUsed);
        mUsed += length;
        FlushWhenFull();
        return length;
    }

    // How much was written since this buffer was made.
    std::size_t WrittenSize() const { return mOut.size() - mStart + mUsed; }
    // The last n units written since this buffer was made (fewer when fewer
    // were written); the block is handed on only when they reach past it.
    std::u16string_view Tail(std::size_t n) {
        if (mUsed >= n)
            return std::u16string_view(mBlock + mUsed - n, n);
        Flush();
        const std::u16string_view written = std::u16string_view(mOut).substr(mStart);
        return written.substr(written.size() - std::min(n, written.size()));
    }

    [[gnu::noinline]] void Flush() {
        mOut.append(mBlock, mUsed);
        mUsed = 0;
    }

private:
    static constexpr std::size_t Size = 4096;
    // Room after the fill mark for one more write of up to this length.
    static constexpr std::size_t Slack = 16;
    static_assert(Slack >= CharRef::MaxLength);

    void FlushWhenFull() {
        if (mUsed >= Size)
            Flush();
    }

    std::u16string& mOut;
    const std::size_t mStart;
    std::size_t mUsed = 0;
    char16_t mBlock[Size + Slack];
};

// Reserves room for units more code units in text. A large text is written
// into fresh memory, where every 4 KB page costs a fault when first written
// (here about as much as converting the characters that fill it), so the
// kernel is asked to back it with huge pages, 512 times fewer faults.
void ReserveLarge(std::u16string& text, std::size_t units);
