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
// terminator. What is still in the block when the buffer goes is dropped:
// the writer calls Flush when it is done, so that a sink that fails (a full
// disk) throws from there and never from a destructor.
class OutputBuffer {
public:
    using Sink = std::function<void(std::u16string_view)>;

    explicit OutputBuffer(Sink sink) : sink_(std::move(sink)) {}
    explicit OutputBuffer(std::u16string& out)
        : sink_([&out](std::u16string_view text) { out += text; }) {}
    ~OutputBuffer() = default;
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void Put(char16_t c) {
        block_[used_++] = c;
        FlushWhenFull();
    }
    void Put(std::u16string_view text) {
        if (text.size() > Slack) {
            Flush();
            Deliver(text);
            KeepEnd(text);
            return;
        }
        CopyShort(text, block_ + used_);
        used_ += text.size();
        FlushWhenFull();
    }
    // Writes a reference form with one of the CharRef writers; returns its
    // length, 0 when the code has no such form.
    template <typename Writer> std::size_t Put(Writer writer, char16_t code) {
        const std::size_t length = writer(code, block_ + used_);
        used_ += length;
        FlushWhenFull();
        return length;
    }

    // How much was written since this buffer was made.
    std::size_t WrittenSize() const { return delivered_ + used_ - kept_; }
    // The last n units written (fewer when fewer were written); n is at most
    // History.
    std::u16string_view Tail(std::size_t n) const {
        n = std::min(n, used_);
        return std::u16string_view(block_ + used_ - n, n);
    }
    static constexpr std::size_t History = 8;

    [[gnu::noinline]] void Flush() {
        Deliver(std::u16string_view(block_ + kept_, used_ - kept_));
        KeepEnd(std::u16string_view(block_, used_));
    }

private:
    friend class OutputRun;
    static constexpr std::size_t Size = 4096;
    // Room after the fill mark for one more write of up to this length.
    static constexpr std::size_t Slack = 16;
    static_assert(Slack >= CharRef::MaxLength && Slack >= History && Slack <= 16);

    void FlushWhenFull() {
        if (used_ >= Size)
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
        sink_(text);
        delivered_ += text.size();
    }
    // The block starts again with the last units handed on, for Tail.
    void KeepEnd(std::u16string_view handedOn) {
        const std::size_t kept = std::min(handedOn.size(), History);
        std::memmove(block_, handedOn.data() + handedOn.size() - kept, kept * sizeof(char16_t));
        used_ = kept_ = kept;
    }

    Sink sink_;
    std::size_t delivered_ = 0;
    // The units at the start of the block that were handed on already.
    std::size_t kept_ = 0;
    std::size_t used_ = 0;
    char16_t block_[Size + Slack];
};

// Writes to a buffer with the fill mark kept in a register, not in the
// buffer, for a loop that writes a unit or a reference per character: the
// buffer takes the mark back when the run ends.
class OutputRun {
public:
    explicit OutputRun(OutputBuffer& out) : out_(out), at_(out.block_ + out.used_) {}
    ~OutputRun() { Hand(); }
    OutputRun(const OutputRun&) = delete;
    OutputRun& operator=(const OutputRun&) = delete;

    void Put(char16_t c) {
        *at_++ = c;
        FlushWhenFull();
    }
    template <typename Writer> void Put(Writer writer, char16_t code) {
        at_ += writer(code, at_);
        FlushWhenFull();
    }

private:
    void Hand() { out_.used_ = static_cast<std::size_t>(at_ - out_.block_); }
    void FlushWhenFull() {
        if (at_ >= out_.block_ + OutputBuffer::Size) {
            Hand();
            out_.Flush();
            at_ = out_.block_ + out_.used_;
        }
    }

    OutputBuffer& out_;
    char16_t* at_;
};

// Reserves room for units more code units in text. A large text is written
// into fresh memory, where every 4 KB page costs a fault when first written
// (here about as much as converting the characters that fill it), so the
// kernel is asked to back it with huge pages, 512 times fewer faults.
void ReserveLarge(std::u16string& text, std::size_t units);
