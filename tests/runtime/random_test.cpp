/*
 * Checks the seeded generator against rows from an independent reference, the inclusive range of
 * Random(max), and its answers for zero and negative max. Draw reseeds before each run, so every
 * row starts from the same state.
 */
#include "runtime/random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

std::vector<std::int32_t> Draw(std::uint32_t seed, std::int32_t max, int count) {
    RandomSeed(seed);
    std::vector<std::int32_t> values;
    for (int k = 0; k < count; ++k) values.push_back(Random(max));
    return values;
}

}  // namespace

// Expected rows from tests/runtime/ranrot_reference.py SEED MAX COUNT.
TEST(Random, MatchesTheIndependentReference) {
    struct Case {
        std::uint32_t seed;
        std::int32_t max;
        std::vector<std::int32_t> values;
    };
    const Case kCases[] = {
        {12345, 1000, {279, 711, 663, 341, 585, 275, 302, 705, 213, 856}},
        {0, 2147483647, {1170769584, 1683484736, 1418143767, 813114335, 507097645}},
        {4294967295u, 9, {4, 4, 7, 8, 5, 0, 7, 5, 0, 1, 0, 1}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.seed);
        EXPECT_EQ(Draw(c.seed, c.max, static_cast<int>(c.values.size())), c.values);
    }
}

TEST(Random, MaxIsInclusiveAndZeroAlwaysGivesZero) {
    RandomSeed(7);
    std::set<std::int32_t> seen;
    for (int k = 0; k < 300; ++k) {
        // Random(0) calls are interleaved with the Random(2) draws, yet all three values 0, 1 and
        // 2 must still appear within 300 rounds.
        EXPECT_EQ(Random(0), 0);
        std::int32_t v = Random(2);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 2);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST(Random, NegativeMaxGivesTheMinimumAndStillAdvances) {
    std::vector<std::int32_t> plain = Draw(99, 1000, 2);
    RandomSeed(99);
    // The call with -1 still uses up the first value after seeding, so the next draw matches the
    // second value of a plain run from seed 99.
    EXPECT_EQ(Random(-1), INT32_MIN);
    EXPECT_EQ(Random(1000), plain[1]);
}
