/*
 * Keeps one process-wide table of 17 word pairs and two indices that walk it backwards together.
 * Step mixes two rotated entries into a 64-bit output and writes them back. The first call of
 * either entry point seeds the table from the clock, and Random scales each output to the asked
 * range.
 */
#include "runtime/random.h"

#include "platform/window/clock.h"

namespace {

struct Generator {
    std::uint32_t table[17][2];
    int i;
    int j;
    bool seeded;
};
Generator generator;

std::uint32_t RotateLeft(std::uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

std::uint64_t Step() {
    std::uint32_t* a = generator.table[generator.i];
    const std::uint32_t* b = generator.table[generator.j];
    std::uint32_t y0 = RotateLeft(a[0], 19) + b[0];
    std::uint32_t y1 = RotateLeft(a[1], 27) + b[1];
    a[0] = y1;  // crossed on purpose
    a[1] = y0;
    generator.i = generator.i == 0 ? 16 : generator.i - 1;
    generator.j = generator.j == 0 ? 16 : generator.j - 1;
    return (std::uint64_t{y0} << 32) | y1;
}

void Fill(std::uint32_t seed) {
    for (auto& entry : generator.table) {
        for (std::uint32_t& word : entry) {
            // Each word comes from the last by a multiply-add modulo 2^32, so one seed fixes the
            // whole table.
            seed = seed * 2891336453u + 1;
            word = seed;
        }
    }
    generator.i = 0;
    generator.j = 10;
    // The first 31 outputs are dropped so the table is mixed before any value is returned.
    for (int k = 0; k < 31; ++k) Step();
}

void EnsureSeeded() {
    if (generator.seeded) return;
    generator.seeded = true;
    Fill(platform::GetTickCount());
}

}  // namespace

void RandomSeed(std::uint32_t seed) {
    // Marking the generator seeded first stops a later first use from replacing this seed with the
    // clock.
    EnsureSeeded();
    Fill(seed);
}

std::int32_t Random(std::int32_t max) {
    EnsureSeeded();
    std::uint64_t r = Step();
    if (max < 0) return INT32_MIN;
    // floor(range * r / 2^64) over 96 bits: the high word of the product.
    std::uint64_t range = static_cast<std::uint32_t>(max) + std::uint64_t{1};
    // For max 9 and r = 2^63 the product is 5 · 2^64, giving 5; max 0 always gives 0.
    unsigned __int128 product = static_cast<unsigned __int128>(range) * r;
    return static_cast<std::int32_t>(product >> 64);
}
