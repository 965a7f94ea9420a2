#pragma once

#include <cstdint>
#include <random>

// The one pseudo-random generator of the process. The engine and the OCR
// defence draw from it; tests seed it to make the draws reproducible.
namespace Random {

std::mt19937& Generator();

// Seeds from the high-resolution clock, unless a fixed seed was set with Seed:
// then it keeps the fixed sequence, so a test can seed once and construct
// engines (which seed from the clock) afterwards.
void SeedFromClock();

// Seeds with a fixed value and keeps it fixed for the rest of the process.
void Seed(std::uint32_t seed);

// A uniform draw in [0, n); 0 when n is 0 or less.
int Below(int n);

} // namespace Random
