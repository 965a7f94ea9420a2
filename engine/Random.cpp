#include "engine/Random.h"

#include "engine/Utf8Char.h"

#include <chrono>
#include <utility>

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
    ContentHash hash(kind, base);
    hash.Add(content);
    return hash.Seed();
}

namespace {
// FNV-1a over the base, the kind of conversion and the content's units.
void Mix(std::uint64_t& hash, std::uint64_t unit) {
    hash ^= unit;
    hash *= 0x100000001b3ULL;
}
} // namespace

ContentHash::ContentHash(std::string_view kind, std::uint64_t base) {
    Mix(hash_, base);
    for (const char c : kind)
        Mix(hash_, static_cast<unsigned char>(c));
}

void ContentHash::Add(std::u16string_view piece) {
    std::uint64_t hash = hash_;
    for (const char16_t c : piece)
        Mix(hash, c);
    hash_ = hash;
}

void ContentHash::AddUtf8(std::u8string_view piece) {
    std::uint64_t hash = hash_;
    const auto mix = [&hash](char16_t unit) { Mix(hash, unit); };
    for (std::size_t at = 0; at < piece.size();) {
        if (piece[at] < 0x80) {
            Mix(hash, piece[at++]);
            continue;
        }
        const Utf8Char c = DecodeUtf8(piece, at);
        PutUtf16Units(c.code, mix);
        at += c.length;
    }
    hash_ = hash;
}

std::uint32_t ContentHash::Seed() const {
    return static_cast<std::uint32_t>(hash_ ^ (hash_ >> 32));
}

int Below(int n) {
    if (n <= 0)
        return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(Generator());
}

Draws Draws::Current() {
    Draws draws;
    draws.generator_ = Generator();
    draws.twos_ = Detail::twos;
    draws.threes_ = Detail::threes;
    draws.sixes_ = Detail::sixes;
    return draws;
}

void Draws::Swap() {
    std::swap(Generator(), generator_);
    std::swap(Detail::twos, twos_);
    std::swap(Detail::threes, threes_);
    std::swap(Detail::sixes, sixes_);
}

} // namespace Random
