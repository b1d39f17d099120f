/*
 * Tests a doubly linked list with a cursor. The variable holds a header with first, last, count
 * and a 1-based index of the current element, plus the current element itself. AddElement inserts
 * after the cursor, or at the head when there is none, and the new element becomes current.
 * NextElement steps forward, and DeleteElement removes the current element and moves the cursor
 * back. The fixture makes an int list and checks that freeing it leaves no main-heap blocks.
 */
#include "runtime/cursor_list.h"

#include <vector>

#include "runtime/strings.h"
#include "tests/runtime/heap_fixture.h"

namespace {

class Lists : public RuntimeHeaps {
  protected:
    void SetUp() override {
        RuntimeHeaps::SetUp();
        // Elements are one int each, with no descriptor, and type code 7.
        CreateList(&list, sizeof(int), nullptr, 7);
    }
    void TearDown() override {
        FreeList(&list);
        // Every element must have been freed by FreeList, so a leak in any test fails here.
        EXPECT_EQ(HeapLiveBlocks(MainHeap), 0u);
        RuntimeHeaps::TearDown();
    }

    void Add(int value) { *ElementData<int>(AddElement(&list)) = value; }
    void AddAll(std::vector<int> values) {
        for (int v : values) Add(v);
    }
    std::vector<int> Values() {
        std::vector<int> values;
        // The forward walk is compared with the backward walk so that a broken previous link shows
        // up as well as a broken next link.
        for (ListElement* e = list.header->first; e; e = e->next) values.push_back(*ElementData<int>(e));
        std::vector<int> backwards;
        for (ListElement* e = list.header->last; e; e = e->previous)
            backwards.insert(backwards.begin(), *ElementData<int>(e));
        EXPECT_EQ(values, backwards) << "links disagree";
        EXPECT_EQ(static_cast<int>(values.size()), list.header->count);
        return values;
    }
    // -1 stands for no current element.
    int Current() { return list.current ? *ElementData<int>(list.current) : -1; }

    ListVariable list{};
};

}  // namespace

TEST_F(Lists, AddInsertsAfterTheCursorOrAtTheHead) {
    AddAll({1, 2, 3});
    EXPECT_EQ(Values(), (std::vector<int>{1, 2, 3}));
    ResetList(&list);
    Add(0);  // right after a reset: at the head, index 1
    EXPECT_EQ(list.header->index, 1);
    EXPECT_EQ(Values(), (std::vector<int>{0, 1, 2, 3}));
    NextElement(&list);
    Add(15);
    EXPECT_EQ(Values(), (std::vector<int>{0, 1, 15, 2, 3}));
    // NextElement put the cursor on 1 at index 2, so 15 goes after it and becomes current at index
    // 3.
    EXPECT_EQ(list.header->index, 3);
}

TEST_F(Lists, NextElementStopsOnTheLastSoAFurtherAddAppends) {
    // On an empty list nothing becomes current.
    EXPECT_EQ(NextElement(&list), nullptr);
    EXPECT_EQ(list.current, nullptr);
    AddAll({1, 2});
    ResetList(&list);
    EXPECT_EQ(Current(), -1);
    ASSERT_NE(NextElement(&list), nullptr);
    ASSERT_NE(NextElement(&list), nullptr);
    // Past the last element the call returns null, but the cursor stays on the last one at index
    // 2, so the Add that follows appends.
    EXPECT_EQ(NextElement(&list), nullptr);
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(list.header->index, 2);
    Add(3);
    EXPECT_EQ(Values(), (std::vector<int>{1, 2, 3}));
}

TEST_F(Lists, DeleteElementCases) {
    struct Case {
        const char* name;
        std::vector<int> start;
        int position;  // 1-based current element
        bool keepNext;
        std::vector<int> after;
        int current;  // -1: no current element
        int index;
    };
    // Deleting the first element without keep-next leaves no current element at index 0, so the
    // next NextElement starts at the head. With keep-next the following element becomes current at
    // index 1. Otherwise the previous element becomes current.
    const Case kCases[] = {
        {"only", {1}, 1, false, {}, -1, 0},
        {"first", {1, 2, 3}, 1, false, {2, 3}, -1, 0},
        {"first keep-next", {1, 2, 3}, 1, true, {2, 3}, 2, 1},
        {"last", {1, 2, 3}, 3, false, {1, 2}, 2, 2},
        {"middle", {1, 2, 3}, 2, false, {1, 3}, 1, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ClearList(&list);
        AddAll(c.start);
        ResetList(&list);
        // Steps from the reset, before the head, to the 1-based position.
        for (int k = 0; k < c.position; ++k) NextElement(&list);
        DeleteElement(&list, c.keepNext);
        EXPECT_EQ(Values(), c.after);
        EXPECT_EQ(Current(), c.current);
        EXPECT_EQ(list.header->index, c.index);
    }
    ClearList(&list);
    DeleteElement(&list);  // no current element: nothing happens
    EXPECT_EQ(list.header->count, 0);
}

// Each delete moves the cursor back, so the NextElement that follows reaches the element after the
// deleted one and all seven are visited.
TEST_F(Lists, DeletingInsideANextElementLoopSkipsNothing) {
    AddAll({1, 2, 3, 4, 5, 6, 7});
    std::vector<int> visited;
    ResetList(&list);
    while (ListElement* e = NextElement(&list)) {
        int v = *ElementData<int>(e);
        visited.push_back(v);
        if (v == 1 || v == 3 || v == 4 || v == 7) DeleteElement(&list);
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Values(), (std::vector<int>{2, 5, 6}));
}

TEST_F(Lists, ExhaustedHeapLeavesTheListUnchanged) {
    AddAll({1, 2});
    // The limit equals the bytes already live, so any further allocation fails.
    HeapSetLimit(MainHeap, HeapLiveBytes(MainHeap));
    EXPECT_EQ(AddElement(&list), nullptr);
    EXPECT_EQ(Values(), (std::vector<int>{1, 2}));
    EXPECT_EQ(list.header->index, 2);
    HeapSetLimit(MainHeap, 0);
}

TEST_F(Lists, CreateListFreesTheOldElementsAndTheDescriptorCleansStrings) {
    AddAll({1, 2, 3});
    struct Item {
        char* name;
        char* inner[2];
    };
    // kItem lists the string at offset 0 and then an array of two entries at inner, spaced
    // sizeof(char*) apart, each laid out as kInner: one string at its own offset 0. FreeList is
    // expected to free every string reached through these entries.
    static const std::intptr_t kInner[] = {0, kDescriptorEnd};
    static const std::intptr_t kItem[] = {0,
                                          kDescriptorArray,
                                          2,
                                          offsetof(Item, inner),
                                          sizeof(char*),
                                          reinterpret_cast<std::intptr_t>(kInner),
                                          kDescriptorEnd};
    // Recreating a list that holds three elements frees them, which the fixture's zero-block check
    // confirms at teardown.
    CreateList(&list, sizeof(Item), kItem, 7);
    EXPECT_EQ(list.header->count, 0);
    auto* item = ElementData<Item>(AddElement(&list));
    AllocateString(&item->name, "a");
    AllocateString(&item->inner[1], "b");
    EXPECT_EQ(HeapLiveBlocks(StringHeap), 2u);
    FreeList(&list);
    // FreeList clears the header, so the fixture's own FreeList finds nothing left.
    EXPECT_EQ(list.header, nullptr);
    EXPECT_EQ(HeapLiveBlocks(StringHeap), 0u);
}
