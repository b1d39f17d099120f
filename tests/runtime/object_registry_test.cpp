/*
 * Tests a registry of fixed-size records. Numbered records live in a slot table that grows with
 * the numbers used. Dynamic records sit on a node-heap list and are named by their record address.
 * A slot counts as an object only once its first field, the handle, is nonzero. FreeRecord serves
 * both as the registry's callback when a number is reused and as the tests' own free. Enumeration
 * yields numbered objects in ascending order, then dynamic ones oldest first, and tolerates
 * freeing the current object.
 */
#include "runtime/object_registry.h"

#include <vector>

#include "tests/runtime/heap_fixture.h"

namespace {

// A library of the registry's kind: records whose first field is a fake platform handle.
struct Record {
    void* handle;
    int value;
};

// Globals because FreeRecord gets only a number.
ObjectRegistry* registry;
std::vector<ObjectNumber> freed;

// Numbers without an object are skipped; each object freed is recorded.
void FreeRecord(ObjectNumber number) {
    if (!GetObject(registry, number)) return;
    freed.push_back(number);
    FreeObjectSlot(registry, number);
}

ObjectNumber Create(ObjectNumber number, int value) {
    auto* record = static_cast<Record*>(AllocateObject(registry, number));
    // Writing a nonzero handle is what makes the slot read as an object.
    record->handle = &freed;  // any nonzero value
    record->value = value;
    // A dynamic object's number is its record's address.
    return number == DynamicNumber ? reinterpret_cast<ObjectNumber>(record) : number;
}

class Registry : public RuntimeHeaps {
  protected:
    void SetUp() override {
        RuntimeHeaps::SetUp();
        // The record size, 64 as both the first capacity and the growth step, and the callback for
        // reused numbers.
        registry = NewObjectRegistry(sizeof(Record), 64, FreeRecord);
        freed.clear();
    }
};

std::vector<int> Enumerate() {
    std::vector<int> values;
    ResetObjectEnumeration(registry);
    ObjectNumber number;
    while (void* record = NextObject(registry, &number))
        values.push_back(static_cast<Record*>(record)->value);
    return values;
}

}  // namespace

TEST_F(Registry, GrowsByTheFixedStepPastTheNumberUsed) {
    EXPECT_EQ(registry->capacity, 64u);
    // Capacity becomes the number plus 64: 64 gives 128, and 200 gives 264.
    Create(64, 1);
    EXPECT_EQ(registry->capacity, 128u);
    Create(200, 2);
    EXPECT_EQ(registry->capacity, 264u);
    for (ObjectNumber n = 65; n < 264; ++n) {
        if (n != 200) {
            ASSERT_EQ(GetObject(registry, n), nullptr) << n;
        }
    }
    EXPECT_EQ(static_cast<Record*>(GetObject(registry, 64))->value, 1);  // kept its place
}

TEST_F(Registry, AFreeSlotReadsAsNullUntilAHandleIsWritten) {
    EXPECT_EQ(GetObject(registry, 5), nullptr);
    Create(5, 7);
    // Slot n starts n records past the table's base.
    EXPECT_EQ(GetObject(registry, 5), registry->slots + 5 * sizeof(Record));
}

TEST_F(Registry, ReusingANumberFreesTheOldObjectFirst) {
    Create(3, 1);
    EXPECT_TRUE(freed.empty());
    // The second Create on number 3 frees the old record through the callback before reusing the
    // slot.
    Create(3, 2);
    ASSERT_EQ(freed.size(), 1u);
    EXPECT_EQ(freed[0], 3);
    EXPECT_EQ(static_cast<Record*>(GetObject(registry, 3))->value, 2);
}

TEST_F(Registry, EnumeratesNumberedAscendingThenDynamicOldestFirst) {
    ObjectNumber a = Create(DynamicNumber, 100);
    ObjectNumber b = Create(DynamicNumber, 101);
    EXPECT_NE(a, b);
    Create(7, 7);
    Create(0, 0);
    Create(63, 63);
    EXPECT_EQ(Enumerate(), (std::vector<int>{0, 7, 63, 100, 101}));
    EXPECT_TRUE(freed.empty());  // dynamic objects never trigger the reuse callback
}

TEST_F(Registry, FreeingInsideEnumerationEmptiesTheRegistry) {
    Create(DynamicNumber, 100);
    Create(1, 1);
    Create(DynamicNumber, 101);
    Create(70, 70);
    ResetObjectEnumeration(registry);
    ObjectNumber number;
    while (NextObject(registry, &number)) FreeRecord(number);
    EXPECT_EQ(freed.size(), 4u);
    EXPECT_TRUE(Enumerate().empty());
    // The dynamic list is empty and every one of its nodes is back on the node heap.
    EXPECT_EQ(registry->dynamicHead, nullptr);
    EXPECT_EQ(HeapLiveBlocks(NodeHeap), 0u);
}

TEST_F(Registry, ForEachObjectLetsAVisitFreeItsObjectAndStopsOnFalse) {
    Create(DynamicNumber, 100);
    Create(DynamicNumber, 101);
    Create(2, 2);
    std::vector<int> seen;
    auto visitFree = [](ObjectNumber number, void* record, void* user) {
        static_cast<std::vector<int>*>(user)->push_back(static_cast<Record*>(record)->value);
        FreeRecord(number);
        return true;
    };
    EXPECT_TRUE(ForEachObject(registry, visitFree, &seen));
    EXPECT_EQ(seen, (std::vector<int>{2, 100, 101}));
    EXPECT_TRUE(Enumerate().empty());

    Create(4, 4);
    Create(5, 5);
    int visits = 0;
    // Returns false on the first visit because ++visits is 1, which is not below 1.
    auto stop = [](ObjectNumber, void*, void* user) { return ++*static_cast<int*>(user) < 1; };
    EXPECT_FALSE(ForEachObject(registry, stop, &visits));
    EXPECT_EQ(visits, 1);
}

TEST_F(Registry, IsObjectChecksDynamicHandlesThatGetObjectTrusts) {
    ObjectNumber dynamic = Create(DynamicNumber, 100);
    // A record with a nonzero handle that was never registered.
    Record stranger{&freed, 0};
    EXPECT_EQ(IsObject(registry, dynamic), reinterpret_cast<void*>(dynamic));
    EXPECT_EQ(IsObject(registry, reinterpret_cast<ObjectNumber>(&stranger)), nullptr);
    // Number 9 holds no object.
    EXPECT_EQ(IsObject(registry, 9), nullptr);
    FreeRecord(dynamic);
    EXPECT_EQ(IsObject(registry, dynamic), nullptr);
}

TEST_F(Registry, ExhaustedMainHeapLeavesTheTableAsItWas) {
    Create(10, 10);
    // Sixteen more bytes cannot hold a table grown to 5064 slots.
    HeapSetLimit(MainHeap, HeapLiveBytes(MainHeap) + 16);
    EXPECT_EQ(AllocateObject(registry, 5000), nullptr);
    EXPECT_EQ(registry->capacity, 64u);
    EXPECT_EQ(static_cast<Record*>(GetObject(registry, 10))->value, 10);
    // A limit of one byte leaves no room for a dynamic object's node.
    HeapSetLimit(NodeHeap, 1);
    EXPECT_EQ(AllocateObject(registry, DynamicNumber), nullptr);
}

TEST_F(Registry, AbandoningAFailedCreationLeavesNothingBehind) {
    auto* dynamic = static_cast<Record*>(AllocateObject(registry, DynamicNumber));
    dynamic->handle = &freed;
    // The node is unlinked and freed without the callback.
    AbandonObject(registry, DynamicNumber, dynamic);
    EXPECT_EQ(registry->dynamicHead, nullptr);
    EXPECT_EQ(HeapLiveBlocks(NodeHeap), 0u);
    auto* numbered = static_cast<Record*>(AllocateObject(registry, 9));
    numbered->handle = &freed;
    // The slot reads as empty again even though a handle had been written into it.
    AbandonObject(registry, 9, numbered);
    EXPECT_EQ(GetObject(registry, 9), nullptr);
    EXPECT_TRUE(freed.empty()) << "abandoning is not freeing an object";
}
