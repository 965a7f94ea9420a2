#include "engine/Random.h"

#include <chrono>

namespace Random {
namespace {
thread_local bool seedFixed = false;

// Digits left from the old seed would make a fixed seed's draws depend on
// what was drawn before it.
void ClearPools() {
    Detail::twos.Clear();
    Detail::threes.Clear();
    Detail::sixes.Clear();
}
} // namespace

void SeedFromClock() {
    if (seedFixed)
        return;
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    Generator().seed(static_cast<std::uint32_t>(ticks ^ (ticks >> 32)));
    ClearPools();
}

FixedSeed::FixedSeed(std::uint32_t seed) : seed_(seed), outerFixed_(seedFixed) {
    seedFixed = true;
    Restart();
}

FixedSeed::~FixedSeed() {
    seedFixed = outerFixed_;
}

void FixedSeed::Restart() {
    Generator().seed(seed_);
    ClearPools();
}

Lend::Lend(std::mt19937& generator)
    : lent_(generator), saved_(Generator()), savedFixed_(seedFixed) {
    Generator() = lent_;
    seedFixed = true;
    ClearPools();
}

Lend::~Lend() {
    lent_ = Generator();
    Generator() = saved_;
    seedFixed = savedFixed_;
    ClearPools();
}

int Below(int n) {
    if (n <= 0)
        return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(Generator());
}

} // namespace Random
