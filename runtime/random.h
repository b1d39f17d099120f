#pragma once
// RANROT-W: 17 entries of 64 bits, lags 17 and 10, rotations 19 and 27. Seeds itself from
// the millisecond clock on first use, so every run differs unless RandomSeed is called.
#include <cstdint>

void RandomSeed(std::uint32_t seed);
// A value in 0 .. max (inclusive), without division; -2147483648 for a negative max.
std::int32_t Random(std::int32_t max);
