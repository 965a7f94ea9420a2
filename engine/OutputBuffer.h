#pragma once

#include "engine/CharRef.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

// Collects output in a small fixed block and hands it on in large runs, to a
// string it appends to or to a sink: a character or a reference then costs a
// few plain stores instead of a string append with its capacity check and
// terminator.
class OutputBuffer {
public:
    using Sink = std::function<void(std::u16string_view)>;

    explicit OutputBuffer(Sink sink) : mSink(std::move(sink)) {}
    explicit OutputBuffer(std::u16string& out)
        : mSink([&out](std::u16string_view text) { out += text; }) {}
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
            Deliver(text);
            KeepEnd(text);
            return;
        }
        CopyShort(text, mBlock + mUsed);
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
    std::size_t WrittenSize() const { return mDelivered + mUsed - mKept; }
    // The last n units written (fewer when fewer were written); n is at most
    // History.
    std::u16string_view Tail(std::size_t n) const {
        n = std::min(n, mUsed);
        return std::u16string_view(mBlock + mUsed - n, n);
    }
    static constexpr std::size_t History = 8;

    [[gnu::noinline]] void Flush() {
        Deliver(std::u16string_view(mBlock + mKept, mUsed - mKept));
        KeepEnd(std::u16string_view(mBlock, mUsed));
    }

private:
    friend class OutputRun;
    static constexpr std::size_t Size = 4096;
    // Room after the fill mark for one more write of up to this length.
    static constexpr std::size_t Slack = 16;
    static_assert(Slack >= CharRef::MaxLength && Slack >= History && Slack <= 16);

    void FlushWhenFull() {
        if (mUsed >= Size)
            Flush();
    }
    // Up to Slack units without a call to memmove, which costs more than the
    // copy for the short runs of markup: two overlapping moves of eight units
    // cover any length from 8 to 16.
    static void CopyShort(std::u16string_view text, char16_t* dst) {
        const std::size_t n = text.size();
        if (n >= 8) {
            std::memcpy(dst, text.data(), 8 * sizeof(char16_t));
            std::memcpy(dst + n - 8, text.data() + n - 8, 8 * sizeof(char16_t));
        } else {
            for (std::size_t i = 0; i < n; ++i)
                dst[i] = text[i];
        }
    }
    void Deliver(std::u16string_view text) {
        if (text.empty())
            return;
        mSink(text);
        mDelivered += text.size();
    }
    // The block starts again with the last units handed on, for Tail.
    void KeepEnd(std::u16string_view handedOn) {
        const std::size_t kept = std::min(handedOn.size(), History);
        std::memmove(mBlock, handedOn.data() + handedOn.size() - kept, kept * sizeof(char16_t));
        mUsed = mKept = kept;
    }

    Sink mSink;
    std::size_t mDelivered = 0;
    // The units at the start of the block that were handed on already.
    std::size_t mKept = 0;
    std::size_t mUsed = 0;
    char16_t mBlock[Size + Slack];
};

// Writes to a buffer with the fill mark kept in a register, not in the
// buffer, for a loop that writes a unit or a reference per character: the
// buffer takes the mark back when the run ends.
class OutputRun {
public:
    explicit OutputRun(OutputBuffer& out) : mOut(out), mAt(out.mBlock + out.mUsed) {}
    ~OutputRun() { Hand(); }
    OutputRun(const OutputRun&) = delete;
    OutputRun& operator=(const OutputRun&) = delete;

    void Put(char16_t c) {
        *mAt++ = c;
        FlushWhenFull();
    }
    template <typename Writer> void Put(Writer writer, char16_t code) {
        mAt += writer(code, mAt);
        FlushWhenFull();
    }

private:
    void Hand() { mOut.mUsed = static_cast<std::size_t>(mAt - mOut.mBlock); }
    void FlushWhenFull() {
        if (mAt >= mOut.mBlock + OutputBuffer::Size) {
            Hand();
            mOut.Flush();
            mAt = mOut.mBlock + mOut.mUsed;
        }
    }

    OutputBuffer& mOut;
    char16_t* mAt;
};

// Reserves room for units more code units in text. A large text is written
// into fresh memory, where every 4 KB page costs a fault when first written
// (here about as much as converting the characters that fill it), so the
// kernel is asked to back it with huge pages, 512 times fewer faults.
void ReserveLarge(std::u16string& text, std::size_t units);
