/*
 * AllocateLibraryState takes one main-heap block of the given size, hands it to the initialiser
 * exactly once while it is still all zero, and returns it. A size of zero gives null and the
 * initialiser is not called.
 */
#include "runtime/library_state.h"

#include <algorithm>

#include "tests/runtime/heap_fixture.h"

using LibraryStateBlock = RuntimeHeaps;

TEST_F(LibraryStateBlock, LibraryStateIsOneMainHeapBlockTheInitialiserFindsZeroed) {
    struct Seen {
        void* block = nullptr;
        int calls = 0;
        bool zeroed = false;
    };
    // Static so that the captureless lambdas can reach it.
    static Seen seen;
    seen = {};
    const std::size_t before = HeapLiveBlocks(MainHeap);
    void* block = AllocateLibraryState(
        52,
        [](void* b) {
            const auto* bytes = static_cast<const unsigned char*>(b);
            seen = {b, seen.calls + 1,
                    std::all_of(bytes, bytes + 52, [](unsigned char v) { return v == 0; })};
        },
        nullptr);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(seen.block, block);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_TRUE(seen.zeroed);
    EXPECT_EQ(HeapLiveBlocks(MainHeap), before + 1);
    EXPECT_EQ(AllocateLibraryState(
                  0, [](void*) { ++seen.calls; }, nullptr),
              nullptr);
    EXPECT_EQ(seen.calls, 1) << "no block, no initialiser";
}
