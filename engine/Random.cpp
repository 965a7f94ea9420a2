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

bool SeedIsFixed() {
    return seedFixed;
}

std::uint32_t ContentSeed(std::u16string_view content, std::string_view kind, std::uint64_t base) {
    // FNV-1a over the base, the kind of conversion and the content's units.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const auto mix = [&hash](std::uint64_t unit) {
        hash ^= unit;
        hash *= 0x100000001b3ULL;
    };
    mix(base);
    for (const char c : kind)
        mix(static_cast<unsigned char>(c));
    for (const char16_t c : content)
        mix(c);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

int Below(int n) {
    if (n <= 0)
        return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(Generator());
}

} // namespace Random
