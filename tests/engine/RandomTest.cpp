#include "engine/Random.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<int> Draws() {
    std::vector<int> draws;
    for (int i = 0; i < 20; ++i)
        draws.push_back(Random::Below(1000));
    return draws;
}

TEST(Random, AFixedSeedSurvivesSeedingFromTheClock) {
    Random::Seed(42);
    const std::vector<int> first = Draws();
    Random::Seed(42);
    Random::SeedFromClock();
    EXPECT_EQ(Draws(), first);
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

} // namespace
