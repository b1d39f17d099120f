/*
 * Checks that starting the runtime heaps creates the four global heaps, that ending them destroys
 * them with any blocks still inside and clears the pointers, and that a second start while they
 * exist changes nothing. The fixture ends the heaps after every test, so each test begins with
 * none.
 */
#include "runtime/runtime_heaps.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

// Addresses of the globals, so the loops read their current values after each start and end.
Heap** const kHeaps[] = {&MainHeap, &StringHeap, &NodeHeap, &MemoryHeap};

// Leaves no heap behind for the next test, whatever a test did.
class RuntimeHeapsStartUp : public ::testing::Test {
  protected:
    void TearDown() override { EndRuntimeHeaps(); }
};

}  // namespace

TEST_F(RuntimeHeapsStartUp, StartMakesAllFourAndEndTakesThemAwayWithTheirBlocks) {
    StartRuntimeHeaps();
    for (Heap** heap : kHeaps) {
        ASSERT_NE(*heap, nullptr);
        EXPECT_NE(HeapAlloc(*heap, 16, true), nullptr);  // left for EndRuntimeHeaps to free
        EXPECT_EQ(HeapLiveBlocks(*heap), 1u);
    }
    EndRuntimeHeaps();
    for (Heap** heap : kHeaps) EXPECT_EQ(*heap, nullptr);
    StartRuntimeHeaps();
    for (Heap** heap : kHeaps) {
        ASSERT_NE(*heap, nullptr);
        EXPECT_EQ(HeapLiveBlocks(*heap), 0u) << "a start after the end begins empty";
    }
}

TEST_F(RuntimeHeapsStartUp, ASecondStartKeepsTheHeapsAndWhatTheyHold) {
    StartRuntimeHeaps();
    Heap* kept[std::size(kHeaps)];
    for (std::size_t k = 0; k < std::size(kHeaps); ++k) {
        kept[k] = *kHeaps[k];
        ASSERT_NE(HeapAlloc(kept[k], 8, true), nullptr);
    }
    // A start while the heaps already exist must keep the same heaps and their one block each.
    StartRuntimeHeaps();
    for (std::size_t k = 0; k < std::size(kHeaps); ++k) {
        EXPECT_EQ(*kHeaps[k], kept[k]);
        EXPECT_EQ(HeapLiveBlocks(*kHeaps[k]), 1u);
    }
}
