#include "engine/Random.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

std::vector<int> Draws() {
    std::vector<int> draws;
    for (int i = 0; i < 20; ++i)
        draws.push_back(Random::Below(1000));
    return draws;
}

TEST(Random, AFixedSeedSurvivesSeedingFromTheClock) {
    Random::FixedSeed seed(42);
    const std::vector<int> first = Draws();
    seed.Restart();
    Random::SeedFromClock();
    EXPECT_EQ(Draws(), first);
}

TEST(Random, TheClockSeedsAgainOnlyWhenTheOutermostFixedSeedEnds) {
    std::vector<int> first;
    {
        Random::FixedSeed outer(42);
        first = Draws();
        { Random::FixedSeed inner(7); }
        outer.Restart();
        Random::SeedFromClock();
        EXPECT_EQ(Draws(), first);
    }
    // Without a fixed seed the clock seeds: the sequence of 42 is left.
    Random::SeedFromClock();
    EXPECT_NE(Draws(), first);
}

TEST(Random, BelowStaysInRange) {
    EXPECT_EQ(Random::Below(0), 0);
    EXPECT_EQ(Random::Below(-3), 0);
    bool seen[3] = {};
    for (int i = 0; i < 300; ++i) {
        const int draw = Random::Below(3);
        ASSERT_GE(draw, 0);
        ASSERT_LT(draw, 3);
        seen[draw] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

std::vector<int> PooledDraws() {
    std::vector<int> draws;
    for (int i = 0; i < 50; ++i)
        draws.push_back(Random::BelowThree() * 2 + Random::BelowTwo());
    return draws;
}

TEST(Random, AFixedSeedRepeatsThePooledDraws) {
    Random::FixedSeed seed(42);
    const std::vector<int> first = PooledDraws();
    Random::BelowThree(); // digits left over from the first sequence
    Random::BelowTwo();
    seed.Restart();
    EXPECT_EQ(PooledDraws(), first);
}

// Pairs of successive draws fall in every cell equally often: a digit that
// depended on the one before it, or a favoured value, would show.
TEST(Random, PooledDrawsAreUniformAndIndependent) {
    Random::FixedSeed seed(8);
    const auto expectEvenPairs = [](int base, int (*draw)()) {
        const int pairs = 90000;
        std::vector<int> cells(static_cast<std::size_t>(base) * base);
        for (int i = 0; i < pairs; ++i) {
            const int first = draw();
            const int second = draw();
            ASSERT_TRUE(first >= 0 && first < base && second >= 0 && second < base);
            ++cells[first * base + second];
        }
        const double p = 1.0 / (base * base);
        const double sigma = std::sqrt(pairs * p * (1 - p));
        for (int count : cells)
            EXPECT_NEAR(count, pairs * p, 5 * sigma) << "base " << base;
    };
    expectEvenPairs(3, Random::BelowThree);
    expectEvenPairs(2, Random::BelowTwo);
}

// A conversion on a worker thread and one on the window's thread run at once:
// each thread's draws, and its fixed seed, are its own.
TEST(Random, EachThreadDrawsFromItsOwnGenerator) {
    const auto sequence = [] {
        std::vector<int> draws;
        for (int i = 0; i < 200000; ++i)
            draws.push_back(Random::Below(1000) * 6 + Random::BelowThree() * 2 +
                            Random::BelowTwo());
        return draws;
    };
    std::vector<int> alone;
    {
        Random::FixedSeed seed(42);
        alone = sequence();
    }
    std::atomic<bool> started = false;
    std::atomic<bool> stop = false;
    std::thread other([&] {
        Random::SeedFromClock();
        while (!stop) {
            Random::Below(1000);
            Random::BelowThree();
            started = true;
        }
    });
    while (!started)
        std::this_thread::yield();
    Random::FixedSeed seed(42);
    const std::vector<int> together = sequence();
    stop = true;
    other.join();
    EXPECT_EQ(together, alone);
}

} // namespace

// A content seed is the same whether its text is hashed in UTF-16 or in
// UTF-8, at once or in pieces: a page read either way draws alike.
TEST(Random, AContentSeedIsTheSameFromUtf8AndInPieces) {
    const std::u16string texts[] = {u"",
                                    u"plain <b>ASCII</b>\r\n",
                                    u"caf\u00e9 \u00a0\u07ff",
                                    u"\u65e5\u672c\u8a9e\uffff\u0800",
                                    u"\U0001F600 and \U0010FFFF",
                                    u"a\U00010000\u00e9\u3042z"};
    for (const std::u16string& text : texts) {
        std::u8string utf8;
        for (std::size_t at = 0; at < text.size(); ++at) {
            char32_t code = text[at];
            if (code >= 0xD800 && code <= 0xDBFF)
                code = 0x10000 + ((code - 0xD800) << 10) + (text[++at] - 0xDC00);
            const auto put = [&utf8](char32_t byte) { utf8 += static_cast<char8_t>(byte); };
            if (code < 0x80) {
                put(code);
            } else if (code < 0x800) {
                put(0xC0 | code >> 6);
                put(0x80 | (code & 0x3F));
            } else if (code < 0x10000) {
                put(0xE0 | code >> 12);
                put(0x80 | ((code >> 6) & 0x3F));
                put(0x80 | (code & 0x3F));
            } else {
                put(0xF0 | code >> 18);
                put(0x80 | ((code >> 12) & 0x3F));
                put(0x80 | ((code >> 6) & 0x3F));
                put(0x80 | (code & 0x3F));
            }
        }
        const std::uint32_t seed = Random::ContentSeed(text, "/FE", 7);
        Random::ContentHash whole("/FE", 7);
        whole.AddUtf8(utf8);
        EXPECT_EQ(whole.Seed(), seed) << utf8.size() << " bytes";
        Random::ContentHash halves("/FE", 7);
        halves.Add(std::u16string_view(text).substr(0, text.size() / 2));
        halves.Add(std::u16string_view(text).substr(text.size() / 2));
        EXPECT_EQ(halves.Seed(), seed);
    }
    EXPECT_NE(Random::ContentSeed(u"a", "/FE", 7), Random::ContentSeed(u"a", "/OFE", 7));
}
