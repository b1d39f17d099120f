/*
 * Checks the string helpers on the string heap: AssignString returns the length plus one and frees
 * on null, AllocateString makes a new copy without freeing the old text, and FreeString accepts
 * null.
 */
#include "runtime/strings.h"

#include <cstring>

#include "tests/runtime/heap_fixture.h"

using Strings = RuntimeHeaps;

TEST_F(Strings, AssignStringCopiesResizesAndFrees) {
    char* v = nullptr;
    EXPECT_EQ(AssignString(&v, nullptr), 1);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(AssignString(&v, "abc"), 4);
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v, "abc");
    // For "abc", n is 3, so the block holds 8 bytes.
    EXPECT_EQ(HeapBlockSize(v), 8u);  // n + 5 bytes
    EXPECT_EQ(AssignString(&v, "a longer text"), 14);
    EXPECT_STREQ(v, "a longer text");
    EXPECT_EQ(AssignString(&v, v + 2), 12);  // a text inside the old buffer survives
    EXPECT_STREQ(v, "longer text");
    EXPECT_EQ(AssignString(&v, nullptr), 1);
    EXPECT_EQ(v, nullptr);
    // A block count of zero shows that each reassignment freed or reused its old block.
    EXPECT_EQ(HeapLiveBlocks(StringHeap), 0u);
}

TEST_F(Strings, AllocateStringMakesAPrivateCopyWithoutFreeingTheOld) {
    char* first = nullptr;
    AllocateString(&first, "name.png");
    char* v = first;
    AllocateString(&v, "other");
    EXPECT_NE(v, first);
    EXPECT_STREQ(first, "name.png");
    EXPECT_STREQ(v, "other");
    AllocateString(&v, nullptr);
    EXPECT_STREQ(v, "other");
    FreeString(first);
    FreeString(v);
    FreeString(nullptr);
    // Both copies had to be freed by hand, because AllocateString never frees what it replaces.
    EXPECT_EQ(HeapLiveBlocks(StringHeap), 0u);
}
