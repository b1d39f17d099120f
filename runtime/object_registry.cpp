/*
 * Keeps a registry's numbered records in one zero-filled MainHeap table and its dynamic records as
 * payloads of list nodes. A record counts as live while its first pointer-sized field is nonzero.
 * AllocateObject hands out a slot or a new node, and GetObject and IsObject look one up.
 * FreeObjectSlot and AbandonObject clear a record or unlink it. Enumeration runs the table by
 * ascending index, then the list from oldest to newest.
 */
#include "runtime/object_registry.h"

#include <cstring>

#include "runtime/runtime_heaps.h"

namespace {

bool InRange(const ObjectRegistry* registry, ObjectNumber number) {
    return number >= 0 && static_cast<std::uint64_t>(number) < registry->capacity;
}

std::uint8_t* Slot(const ObjectRegistry* registry, ObjectNumber number) {
    return registry->slots + static_cast<std::size_t>(number) * registry->elementSize;
}

// Reads the handle through memcpy, so the record needs no pointer alignment.
bool IsLive(const void* record) {
    void* handle;
    std::memcpy(&handle, record, sizeof handle);
    return handle != nullptr;
}

// Grows the table so that number fits, by the fixed growth step past it.
bool GrowTo(ObjectRegistry* registry, ObjectNumber number) {
    // For number 25 and growth 10 the table becomes 35 slots; a capacity past 32 bits is refused
    // because the capacity field holds only 32.
    std::uint64_t capacity = static_cast<std::uint64_t>(number) + registry->growth;
    if (capacity > UINT32_MAX) return false;
    std::size_t bytes = static_cast<std::size_t>(capacity) * registry->elementSize;
    // Zero-filling the added bytes makes every new slot read as free.
    auto* slots = static_cast<std::uint8_t*>(HeapReAlloc(MainHeap, registry->slots, bytes, true));
    if (!slots) return false;  // the old table stays as it was
    registry->slots = slots;
    registry->capacity = static_cast<std::uint32_t>(capacity);
    return true;
}

}  // namespace

ObjectRegistry* NewObjectRegistry(std::uint32_t elementSize, std::uint32_t growth, ReuseCallback onReuse) {
    // With zero growth, GrowTo would size the table to number itself, leaving number still just
    // outside it.
    if (elementSize == 0 || growth == 0) return nullptr;
    auto* registry = static_cast<ObjectRegistry*>(HeapAlloc(MainHeap, sizeof(ObjectRegistry), true));
    if (!registry) return nullptr;
    registry->slots =
        static_cast<std::uint8_t*>(HeapAlloc(MainHeap, std::size_t{elementSize} * growth, true));
    if (!registry->slots) {
        HeapFree(MainHeap, registry);
        return nullptr;
    }
    registry->elementSize = elementSize;
    registry->growth = growth;
    registry->capacity = growth;
    registry->onReuse = onReuse;
    return registry;
}

void* AllocateObject(ObjectRegistry* registry, ObjectNumber number) {
    // The record sits after its node header, and its own address becomes its number.
    if (number == DynamicNumber)
        return AddListNode(&registry->dynamicHead, sizeof(ListNode) + registry->elementSize);
    if (number < 0) return nullptr;
    if (!InRange(registry, number) && !GrowTo(registry, number)) return nullptr;
    // The callback runs for every numbered allocation, including one into a slot just added by
    // growth; the slot is not cleared here.
    if (registry->onReuse) registry->onReuse(number);
    return Slot(registry, number);
}

void* GetObject(const ObjectRegistry* registry, ObjectNumber number) {
    if (!registry) return nullptr;
    // A number outside the table is taken as a dynamic record's address and read without checking
    // the list.
    void* record = InRange(registry, number) ? Slot(registry, number) : reinterpret_cast<void*>(number);
    return record && IsLive(record) ? record : nullptr;
}

void* IsObject(const ObjectRegistry* registry, ObjectNumber number) {
    if (!registry) return nullptr;
    if (InRange(registry, number)) return GetObject(registry, number);
    // Only a payload found in the list is read, so a freed or unknown handle gives null; the walk
    // costs one step per dynamic record.
    for (ListNode* node = registry->dynamicHead; node; node = node->older) {
        if (PayloadOf(node) == reinterpret_cast<void*>(number))
            return IsLive(PayloadOf(node)) ? PayloadOf(node) : nullptr;
    }
    return nullptr;
}

void FreeObjectSlot(ObjectRegistry* registry, ObjectNumber number) {
    if (!registry) return;
    if (InRange(registry, number)) {
        // Clearing the whole record, not only its handle, lets the next holder of the number start
        // from zeros.
        std::memset(Slot(registry, number), 0, registry->elementSize);
        return;
    }
    void* payload = reinterpret_cast<void*>(number);
    // An enumeration standing on this node moves to the newer one first, so NextObject never
    // reaches the freed node.
    if (registry->cursorNode == NodeOf(payload)) registry->cursorNode = registry->cursorNode->newer;
    RemoveListNode(&registry->dynamicHead, payload);
}

void AbandonObject(ObjectRegistry* registry, ObjectNumber number, void* record) {
    std::memset(record, 0, sizeof(void*));
    // A dynamic record's address is its number, so FreeObjectSlot unlinks and frees its node.
    if (number == DynamicNumber) FreeObjectSlot(registry, reinterpret_cast<ObjectNumber>(record));
}

void ResetObjectEnumeration(ObjectRegistry* registry) {
    registry->cursorIndex = 0;
    ListNode* oldest = registry->dynamicHead;
    while (oldest && oldest->older) oldest = oldest->older;
    registry->cursorNode = oldest;
}

void* NextObject(ObjectRegistry* registry, ObjectNumber* number) {
    while (registry->cursorIndex < registry->capacity) {
        // Capacity is read on every call, so slots added by growth during an enumeration are still
        // visited.
        ObjectNumber index = registry->cursorIndex++;
        if (IsLive(Slot(registry, index))) {
            *number = index;
            return Slot(registry, index);
        }
    }
    while (ListNode* node = registry->cursorNode) {
        registry->cursorNode = node->newer;
        if (IsLive(PayloadOf(node))) {
            *number = reinterpret_cast<ObjectNumber>(PayloadOf(node));
            return PayloadOf(node);
        }
    }
    return nullptr;
}

bool ForEachObject(ObjectRegistry* registry, ObjectVisit visit, void* userData) {
    for (std::uint32_t index = 0; index < registry->capacity; ++index) {
        void* record = Slot(registry, index);
        if (IsLive(record) && !visit(static_cast<ObjectNumber>(index), record, userData)) return false;
    }
    ListNode* node = registry->dynamicHead;
    while (node && node->older) node = node->older;
    while (node) {
        ListNode* newer = node->newer;  // fetched first: the visit may free this node
        void* record = PayloadOf(node);
        if (IsLive(record) && !visit(reinterpret_cast<ObjectNumber>(record), record, userData)) return false;
        node = newer;
    }
    return true;
}
