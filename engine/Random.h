#pragma once

#include <cstdint>
#include <random>
#include <string_view>

// The pseudo-random generator the engine and the OCR defence draw from; tests
// fix its seed to make the draws reproducible. Each thread has a generator of
// its own (and its own fixed seed), so a conversion on a worker thread and one
// on the window's thread never share draws.
namespace Random {

// Inline, so that the digit pools' refills take no call.
inline std::mt19937& Generator() {
    static thread_local std::mt19937 generator;
    return generator;
}

// Seeds this thread's generator from the high-resolution clock, unless a
// FixedSeed is alive on the thread: then it keeps the fixed sequence, so a
// test can seed once and construct engines (which seed from the clock)
// afterwards.
void SeedFromClock();

// For tests: while one lives, the draws of its thread follow a fixed seed and seeding from
// the clock is passed over, so a run's draws are reproducible; afterwards the
// clock seeds again.
class FixedSeed {
public:
    explicit FixedSeed(std::uint32_t seed);
    ~FixedSeed();
    FixedSeed(const FixedSeed&) = delete;
    FixedSeed& operator=(const FixedSeed&) = delete;

    // Starts the sequence of the seed again.
    void Restart();

private:
    std::uint32_t seed_;
    bool outerFixed_; // a FixedSeed around this one
};

// Whether a FixedSeed or a Lend is alive on this thread.
bool SeedIsFixed();

// A seed drawn from the content of a conversion and a base the user may
// choose: the same content and base always give the same seed, different
// contents different ones (as far as a 32-bit hash tells them apart).
std::uint32_t ContentSeed(std::u16string_view content, std::string_view kind, std::uint64_t base);

// ContentSeed of a content handed over in pieces, in order.
class ContentHash {
public:
    ContentHash(std::string_view kind, std::uint64_t base);
    void Add(std::u16string_view piece);
    // A piece in UTF-8, which must be valid: hashed as its UTF-16 text,
    // without making that text.
    void AddUtf8(std::u8string_view piece);
    std::uint32_t Seed() const;

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// For its lifetime, every draw of its thread comes from the given generator
// (its state is taken in and handed back at the end), and engines created
// meanwhile do not reseed it: a caller that passes its own generator gets
// the same result for the same generator state.
class Lend {
public:
    explicit Lend(std::mt19937& generator);
    ~Lend();
    Lend(const Lend&) = delete;
    Lend& operator=(const Lend&) = delete;

private:
    std::mt19937& lent_;
    std::mt19937 saved_;
    bool savedFixed_;
};

// A uniform draw in [0, n); 0 when n is 0 or less.
int Below(int n);

// Uniform draws in [0, 2) and [0, 3), for the choices the engine makes for
// every character. They are as uniform and independent as those of Below, but
// one generator output yields many of them.
int BelowTwo();
int BelowThree();

namespace Detail {

// Uniform digits in one base, cut from one generator output at a time: an
// output below Base^Digits is a number of Digits independent uniform digits;
// the larger ones are rejected so that no digit value is favoured.
template <unsigned Base> class DigitPool {
public:
    int Next() {
        if (left_ == 0)
            Refill();
        --left_;
        const auto digit = static_cast<int>(value_ % Base);
        value_ /= Base;
        return digit;
    }
    void Clear() { left_ = 0; }

private:
    static constexpr unsigned CountDigits() {
        unsigned digits = 0;
        for (std::uint64_t power = Base; power <= (std::uint64_t{1} << 32); power *= Base)
            ++digits;
        return digits;
    }
    static constexpr unsigned Digits = CountDigits();
    static constexpr std::uint64_t Limit = [] {
        std::uint64_t power = 1;
        for (unsigned i = 0; i < Digits; ++i)
            power *= Base;
        return power;
    }();

    // The pool's state stays out of memory in a tight loop only while the
    // refill does not take its address.
    void Refill() {
        value_ = Fresh();
        left_ = Digits;
    }
    [[gnu::noinline]] static std::uint64_t Fresh() {
        std::uint64_t value;
        do
            value = static_cast<std::uint64_t>(Generator()());
        while (value >= Limit);
        return value;
    }

    std::uint64_t value_ = 0;
    unsigned left_ = 0;
};

inline constinit thread_local DigitPool<2> twos;
inline constinit thread_local DigitPool<3> threes;
inline constinit thread_local DigitPool<6> sixes;

} // namespace Detail

inline int BelowTwo() {
    return Detail::twos.Next();
}
inline int BelowThree() {
    return Detail::threes.Next();
}
// Draws for a tight loop, from copies of the pools that can stay in
// registers; the pools take the copies back when the session ends. No other
// draws may be made while a session is open.
class Session {
public:
    Session() : threes_(Detail::threes), sixes_(Detail::sixes) {}
    ~Session() {
        Detail::threes = threes_;
        Detail::sixes = sixes_;
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int BelowThree() { return threes_.Next(); }
    // A uniform draw in [0, 6): two independent choices, of three and of two.
    int BelowSix() { return sixes_.Next(); }

private:
    Detail::DigitPool<3> threes_;
    Detail::DigitPool<6> sixes_;
};

// A run of draws kept apart from the thread's: while one draws, every draw
// of the thread comes from it and moves it on, and the thread's own draws
// then go on where they stood. Two conversions made piece by piece in turn
// so each draw what they would alone.
class Draws {
public:
    // The thread's draws as they stand: the generator and the digits left in
    // its pools.
    static Draws Current();

    // Runs step with this run's draws.
    template <typename Step> void Draw(const Step& step) {
        Swap();
        try {
            step();
        } catch (...) {
            Swap();
            throw;
        }
        Swap();
    }

private:
    Draws() = default;
    void Swap();

    std::mt19937 generator_;
    Detail::DigitPool<2> twos_;
    Detail::DigitPool<3> threes_;
    Detail::DigitPool<6> sixes_;
};

} // namespace Random
