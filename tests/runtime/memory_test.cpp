/*
 * AllocateMemory returns null for sizes of zero or below and otherwise a zero-filled block on the
 * memory heap; FreeMemory of null leaves the count unchanged.
 */
#include "runtime/memory.h"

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
