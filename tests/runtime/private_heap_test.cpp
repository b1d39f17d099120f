/*
 * Checks the private heap's bookkeeping: live block and byte counts through allocate and free,
 * zero filling of new blocks and of the grown part of resized ones, and a byte limit that refuses
 * requests. Each test makes its own heap and destroys it at the end, so any blocks still live are
 * handed back by HeapDestroy.
 */
#include "runtime/private_heap.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Heap, CountsLiveBlocksAndGivesThemBackOnDestroy) {
    Heap* heap = HeapCreate(true, 4096);
    void* a = HeapAlloc(heap, 100, true);
    void* b = HeapAlloc(heap, 28, false);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(HeapLiveBlocks(heap), 2u);
    // 100 + 28: the live byte count sums the requested sizes.
    EXPECT_EQ(HeapLiveBytes(heap), 128u);
    HeapFree(heap, a);
    EXPECT_EQ(HeapLiveBlocks(heap), 1u);
    EXPECT_EQ(HeapLiveBytes(heap), 28u);
    HeapDestroy(heap);  // frees b; the sanitizer's leak check would see it otherwise
}

TEST(Heap, ZeroFillsNewBlocksAndTheGrownPartOfResizedOnes) {
    Heap* heap = HeapCreate(false, 0);
    auto* block = static_cast<unsigned char*>(HeapAlloc(heap, 16, true));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(block[i], 0);
    std::memset(block, 0xAB, 16);
    block = static_cast<unsigned char*>(HeapReAlloc(heap, block, 64, true));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(block[i], 0xAB);
    for (int i = 16; i < 64; ++i) EXPECT_EQ(block[i], 0);
    EXPECT_EQ(HeapBlockSize(block), 64u);
    EXPECT_EQ(HeapLiveBytes(heap), 64u);
    HeapDestroy(heap);
}

TEST(Heap, LimitRefusesWithoutDisturbingLiveBlocks) {
    Heap* heap = HeapCreate(true, 0);
    HeapSetLimit(heap, 100);
    void* a = HeapAlloc(heap, 60, true);
    ASSERT_NE(a, nullptr);
    // 60 live plus 41 would be 101, one over the limit of 100, so the request is refused.
    EXPECT_EQ(HeapAlloc(heap, 41, true), nullptr);
    // Growing a to 101 bytes would pass the limit, and the refusal leaves a untouched at 60 bytes.
    EXPECT_EQ(HeapReAlloc(heap, a, 101, true), nullptr);
    EXPECT_EQ(HeapBlockSize(a), 60u);
    EXPECT_EQ(HeapLiveBlocks(heap), 1u);
    HeapDestroy(heap);
}
