#include "runtime/array.h"

#include "tests/runtime/heap_fixture.h"

using Arrays = RuntimeHeaps;

TEST_F(Arrays, UpperBoundFourGivesFiveZeroElementsBehindAHeader) {
    std::int32_t* values = nullptr;
    AllocateArray(4, &values);
    ASSERT_NE(values, nullptr);
    for (int k = 0; k <= 4; ++k) EXPECT_EQ(values[k], 0);
    const ArrayHeader* header = HeaderOfArray(values);
    EXPECT_EQ(header->elementSize, 4u);
    EXPECT_EQ(header->upperBound, 4);
    EXPECT_EQ(header->typeCode, 7);
    EXPECT_EQ(HeapLiveBlocks(MainHeap), 1u);
    FreeArray(values);
    FreeArray(nullptr);
    EXPECT_EQ(HeapLiveBlocks(MainHeap), 0u);
}

TEST_F(Arrays, ExhaustedHeapLeavesTheVariableNull) {
    HeapSetLimit(MainHeap, 64);
    void* elements = reinterpret_cast<void*>(1);
    AllocateArray(1000, 4, nullptr, &elements, 7);
    EXPECT_EQ(elements, nullptr);
    AllocateArray(-1, 4, nullptr, &elements, 7);
    EXPECT_EQ(elements, nullptr);
}
