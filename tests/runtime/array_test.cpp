/*
 * Tests run-time arrays on the main heap. Elements follow a header that records element size,
 * upper bound, type code and the owning variable. The element count is upper bound + 1 and the
 * elements are zeroed. The typed form takes only the bound and the variable, and the untyped form
 * also takes an element size and a type code.
 */
#include "runtime/array.h"

#include "tests/runtime/heap_fixture.h"

using Arrays = RuntimeHeaps;

TEST_F(Arrays, UpperBoundFourGivesFiveZeroElementsBehindAHeader) {
    std::int32_t* values = nullptr;
    // For an int32 variable the test expects element size 4 and type code 7 in the header.
    AllocateArray(4, &values);
    ASSERT_NE(values, nullptr);
    for (int k = 0; k <= 4; ++k) EXPECT_EQ(values[k], 0);
    const ArrayHeader* header = HeaderOfArray(values);
    EXPECT_EQ(header->elementSize, 4u);
    EXPECT_EQ(header->upperBound, 4);
    EXPECT_EQ(header->typeCode, 7);
    EXPECT_EQ(HeapLiveBlocks(MainHeap), 1u);
    FreeArray(values);
    // Freeing null leaves the live block count as it was.
    FreeArray(nullptr);
    EXPECT_EQ(HeapLiveBlocks(MainHeap), 0u);
}

TEST_F(Arrays, ExhaustedHeapLeavesTheVariableNull) {
    // A 64-byte limit cannot hold 1001 four-byte elements.
    HeapSetLimit(MainHeap, 64);
    // Nonzero to begin with, so the test sees the call write null rather than leave the variable
    // as it was.
    void* elements = reinterpret_cast<void*>(1);
    AllocateArray(1000, 4, nullptr, &elements, 7);
    EXPECT_EQ(elements, nullptr);
}

// Size x (upper bound + 1) + header: upper bound -1 is a valid array without elements; below
// that the size would be negative and nothing is allocated.
TEST_F(Arrays, UpperBoundMinusOneGivesAnEmptyArray) {
    struct Case {
        std::int32_t upperBound;
        bool made;
    };
    // INT32_MIN + 1 elements times 8 is negative, so, like -2, nothing is made.
    const Case cases[] = {{-1, true}, {0, true}, {-2, false}, {INT32_MIN, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upperBound);
        void* elements = reinterpret_cast<void*>(1);
        AllocateArray(c.upperBound, 8, nullptr, &elements, 7);
        ASSERT_EQ(elements != nullptr, c.made);
        if (!c.made) continue;
        EXPECT_EQ(HeaderOfArray(elements)->upperBound, c.upperBound);
        EXPECT_EQ(HeaderOfArray(elements)->elementSize, 8u);
        EXPECT_EQ(HeapLiveBlocks(MainHeap), 1u);
        FreeArray(elements);
        EXPECT_EQ(HeapLiveBlocks(MainHeap), 0u);
    }
}

// The header names the caller's own variable, through either form.
TEST_F(Arrays, OwnerIsTheCallersVariable) {
    void* untyped = nullptr;
    AllocateArray(2, 4, nullptr, &untyped, 7);
    ASSERT_NE(untyped, nullptr);
    EXPECT_EQ(HeaderOfArray(untyped)->owner, &untyped);
    std::int16_t* typed = nullptr;
    AllocateArray(-1, &typed);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(HeaderOfArray(typed)->owner, &typed);
    FreeArray(untyped);
    FreeArray(typed);
}
