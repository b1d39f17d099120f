#include "runtime/memory.h"

#include <algorithm>
#include <cstdint>

#include "tests/runtime/heap_fixture.h"

using Memory = RuntimeHeaps;

TEST_F(Memory, AllocateMemoryRefusesNonPositiveSizesAndZeroFills) {
    EXPECT_EQ(AllocateMemory(0), nullptr);
    EXPECT_EQ(AllocateMemory(-4), nullptr);
    auto* block = static_cast<unsigned char*>(AllocateMemory(12));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(block[i], 0);
    FreeMemory(block);
    FreeMemory(nullptr);
    EXPECT_EQ(HeapLiveBlocks(MemoryHeap), 0u);
}

TEST_F(Memory, LibraryStateIsOneMainHeapBlockTheInitialiserFindsZeroed) {
    struct Seen {
        void* block = nullptr;
        int calls = 0;
        bool zeroed = false;
    };
    static Seen seen;
    seen = {};
    const std::size_t before = HeapLiveBlocks(MainHeap);
    void* block = AllocateLibraryState(
        52,
        [](void* b) {
            const auto* bytes = static_cast<const unsigned char*>(b);
            seen = {b, seen.calls + 1, std::all_of(bytes, bytes + 52, [](unsigned char v) { return v == 0; })};
        },
        nullptr);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(seen.block, block);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_TRUE(seen.zeroed);
    EXPECT_EQ(HeapLiveBlocks(MainHeap), before + 1);
    EXPECT_EQ(AllocateLibraryState(0, [](void*) { ++seen.calls; }, nullptr), nullptr);
    EXPECT_EQ(seen.calls, 1) << "no block, no initialiser";
}
