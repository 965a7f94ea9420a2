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
// Unit is the output's code unit: char16_t for UTF-16, char8_t for UTF-8.
template <typename Unit> class BasicOutputBuffer {
public:
    using View = std::basic_string_view<Unit>;
    using Sink = std::function<void(View)>;

    explicit BasicOutputBuffer(Sink sink) : sink_(std::move(sink)) {}
    explicit BasicOutputBuffer(std::basic_string<Unit>& out)
        : sink_([&out](View text) { out += text; }) {}
    ~BasicOutputBuffer() = default;
    BasicOutputBuffer(const BasicOutputBuffer&) = delete;
    BasicOutputBuffer& operator=(const BasicOutputBuffer&) = delete;

    void Put(Unit c) {
        block_[used_++] = c;
        FlushWhenFull();
    }
    void Put(View text) {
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
    void PutShort(View text) { Put(text); }
    // ASCII text, given in any unit type.
    template <typename Ascii> void PutAscii(std::basic_string_view<Ascii> text) {
        for (const Ascii c : text)
            Put(static_cast<Unit>(c));
    }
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
    View Tail(std::size_t n) const {
        n = std::min(n, used_);
        return View(block_ + used_ - n, n);
    }
    static constexpr std::size_t History = 8;

    [[gnu::noinline]] void Flush() {
        Deliver(View(block_ + kept_, used_ - kept_));
        KeepEnd(View(block_, used_));
    }

private:
    template <typename> friend class BasicOutputRun;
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
    // cover any length from 8 to 16, of four any from 4 to 8, and so on.
    static void CopyShort(View text, Unit* dst) {
        const std::size_t n = text.size();
        if (n >= 8)
            CopyOverlapping<8>(text, dst);
        else if (n >= 4)
            CopyOverlapping<4>(text, dst);
        else if (n >= 2)
            CopyOverlapping<2>(text, dst);
        else if (n == 1)
            dst[0] = text[0];
    }
    template <std::size_t Step> static void CopyOverlapping(View text, Unit* dst) {
        const std::size_t n = text.size();
        std::memcpy(dst, text.data(), Step * sizeof(Unit));
        std::memcpy(dst + n - Step, text.data() + n - Step, Step * sizeof(Unit));
    }
    void Deliver(View text) {
        if (text.empty())
            return;
        sink_(text);
        delivered_ += text.size();
    }
    // The block starts again with the last units handed on, for Tail.
    void KeepEnd(View handedOn) {
        const std::size_t kept = std::min(handedOn.size(), History);
        std::memmove(block_, handedOn.data() + handedOn.size() - kept, kept * sizeof(Unit));
        used_ = kept_ = kept;
    }

    Sink sink_;
    std::size_t delivered_ = 0;
    // The units at the start of the block that were handed on already.
    std::size_t kept_ = 0;
    std::size_t used_ = 0;
    Unit block_[Size + Slack];
};
using OutputBuffer = BasicOutputBuffer<char16_t>;

// Writes to a buffer with the fill mark kept in a register, not in the
// buffer, for a loop that writes a unit or a reference per character: the
// buffer takes the mark back when the run ends.
template <typename Unit> class BasicOutputRun {
public:
    explicit BasicOutputRun(BasicOutputBuffer<Unit>& out)
        : out_(out), at_(out.block_ + out.used_) {}
    ~BasicOutputRun() { Hand(); }
    BasicOutputRun(const BasicOutputRun&) = delete;
    BasicOutputRun& operator=(const BasicOutputRun&) = delete;

    void Put(Unit c) {
        *at_++ = c;
        FlushWhenFull();
    }
    // Up to Slack units copied as they stand.
    void PutShort(std::basic_string_view<Unit> text) {
        BasicOutputBuffer<Unit>::CopyShort(text, at_);
        at_ += text.size();
        FlushWhenFull();
    }
    template <typename Writer> void Put(Writer writer, char16_t code) {
        at_ += writer(code, at_);
        FlushWhenFull();
    }

private:
    void Hand() { out_.used_ = static_cast<std::size_t>(at_ - out_.block_); }
    void FlushWhenFull() {
        if (at_ >= out_.block_ + BasicOutputBuffer<Unit>::Size) {
            Hand();
            out_.Flush();
            at_ = out_.block_ + out_.used_;
        }
    }

    BasicOutputBuffer<Unit>& out_;
    Unit* at_;
};
using OutputRun = BasicOutputRun<char16_t>;

// Reserves room for units more code units in text. A large text is written
// into fresh memory, where every 4 KB page costs a fault when first written
// (here about as much as converting the characters that fill it), so the
// kernel is asked to back it with huge pages, 512 times fewer faults.
void ReserveLarge(std::u16string& text, std::size_t units);
