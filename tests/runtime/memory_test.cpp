#include "runtime/memory.h"

#include <cstdint>
#include <cstring>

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

TEST_F(Memory, StoreLongWritesFourLittleEndianBytesAnywhere) {
    unsigned char bytes[6] = {};
    StoreLong(bytes + 1, 0x11223344);
    const unsigned char expected[6] = {0, 0x44, 0x33, 0x22, 0x11, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, 6), 0);
}

TEST_F(Memory, LibraryStateIsOneZeroedBlockMadeOnce) {
    static int initialised = 0;
    void* block = AllocateLibraryState(52, [](void*) { ++initialised; }, nullptr);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(initialised, 1);
    EXPECT_EQ(LibraryState(block), block);
    EXPECT_EQ(static_cast<unsigned char*>(block)[51], 0);
}
