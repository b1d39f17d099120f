/*
 * Tests an interval ticker against the headless host's settable clock. Setup(ticker, interval,
 * parameter, callback) arms it. Each Update reads the clock and calls the callback with the
 * parameter at most once. Record logs parameters into calls, which SetUp clears, and FiringsAt
 * drives Update over a series of readings and returns those that fired. TearDown frees the ticker
 * and expects the heap to hold no blocks.
 */
#include "demo/interval_ticker.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless_host.h"
#include "tests/runtime/heap_fixture.h"

namespace {

// A global, because Record is a plain function pointer with no context of its own.
std::vector<std::int32_t> calls;

std::int32_t Record(std::int32_t parameter) {
    calls.push_back(parameter);
    return 0;
}

class Ticker : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::headless::Install();
        StartRuntimeHeaps();
        calls.clear();
        ticker = NewIntervalTicker();
        ASSERT_NE(ticker, nullptr);
    }
    void TearDown() override {
        ticker->methods->Free(ticker);
        EXPECT_EQ(HeapLiveBlocks(MemoryHeap), 0u) << "Free gives back all that construction took";
        EndRuntimeHeaps();
    }

    // Updates once at each clock reading; returns the readings at which the callback ran.
    std::vector<std::uint32_t> FiringsAt(std::uint32_t start, std::uint32_t pace, int updates) {
        std::vector<std::uint32_t> firings;
        for (int k = 0; k < updates; ++k) {
            // Unsigned 32-bit arithmetic, so readings past 2^32 wrap to small values, as the wrap
            // test needs.
            std::uint32_t now = start + static_cast<std::uint32_t>(k) * pace;
            platform::headless::SetClock(now);
            std::size_t before = calls.size();
            ticker->methods->Update(ticker);
            EXPECT_LE(calls.size(), before + 1) << "fired twice in one update";
            if (calls.size() > before) firings.push_back(now);
        }
        return firings;
    }

    IntervalTicker* ticker = nullptr;
};

}  // namespace

TEST_F(Ticker, FiresAtOnceThenEverySixtyMillisecondsAtATenMillisecondPace) {
    ASSERT_EQ(ticker->methods->Setup(ticker, 50, 1, Record), 1);
    // Elapsed time must exceed the interval: 1050 is exactly 50 after 1000 and does not fire, 1060
    // does, and counting restarts from each firing.
    EXPECT_EQ(FiringsAt(1000, 10, 20), (std::vector<std::uint32_t>{1000, 1060, 1120, 1180}));
    EXPECT_EQ(calls, (std::vector<std::int32_t>{1, 1, 1, 1}));
}

TEST_F(Ticker, FiresOncePerUpdateWhenUpdatedLessOftenThanItsInterval) {
    ticker->methods->Setup(ticker, 50, 3, Record);
    // At 400 ms steps every update fires once; missed intervals are not made up.
    EXPECT_EQ(FiringsAt(5000, 400, 4), (std::vector<std::uint32_t>{5000, 5400, 5800, 6200}));
}

TEST_F(Ticker, KeepsItsPaceAcrossTheClocksSignBitAndItsWrap) {
    ticker->methods->Setup(ticker, 50, 1, Record);
    // 0x7FFFFFC4 is 60 below 2^31, and 14 readings span 130 ms, so it fires at start, +60 and
    // +120.
    EXPECT_EQ(FiringsAt(0x7FFFFFC4u, 10, 14).size(), 3u);  // passes 2^31 on the way
    // 4294967260 + 60 wraps to 24, and 24 + 60 gives 84. This series also continues the ticker
    // state left by the first one.
    EXPECT_EQ(FiringsAt(4294967200u, 10, 20),
              (std::vector<std::uint32_t>{4294967200u, 4294967260u, 24, 84}));  // 2^32 wraps to 0
}

TEST_F(Ticker, SetupRefusesAZeroIntervalOrNoCallbackAndStaysQuiet) {
    EXPECT_EQ(ticker->methods->Setup(ticker, 0, 1, Record), 0);
    EXPECT_EQ(ticker->methods->Setup(ticker, 50, 1, nullptr), 0);
    // Neither refused Setup arms the ticker, so five updates fire nothing.
    EXPECT_TRUE(FiringsAt(1000, 100, 5).empty());
}
