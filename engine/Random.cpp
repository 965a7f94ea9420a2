#include "engine/Random.h"

#include <chrono>

namespace Random {
namespace {
bool seedFixed = false;
}

std::mt19937& Generator() {
    static std::mt19937 generator;
    return generator;
}

void SeedFromClock() {
    if (seedFixed)
        return;
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    Generator().seed(static_cast<std::uint32_t>(ticks ^ (ticks >> 32)));
}

void Seed(std::uint32_t seed) {
    seedFixed = true;
    Generator().seed(seed);
}

int Below(int n) {
    if (n <= 0)
        return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(Generator());
}

} // namespace Random
