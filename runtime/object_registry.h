#pragma once
// Numbered-object registries. Each library keeps its objects in one: a growable table of
// fixed-size records addressed by a small number, plus a list of dynamic records named by
// their own address. The first pointer-sized field of every record is the object's platform
// handle, nonzero while the object lives; a zero field marks a free slot.
#include <cstddef>
#include <cstdint>

#include "runtime/node_list.h"

using ObjectNumber = std::intptr_t;         // a number 0.. or the handle of a dynamic object
constexpr ObjectNumber DynamicNumber = -1;  // asks for a dynamic object

using ReuseCallback = void (*)(ObjectNumber number);

struct ObjectRegistry {
    std::uint32_t elementSize;
    std::uint32_t growth;  // slots added when a number past the table is used; initial capacity
    std::uint32_t capacity;
    ListNode* dynamicHead;  // newest dynamic record's node
    ReuseCallback onReuse;  // frees the object that holds a number about to be handed out
    std::uint32_t cursorIndex;
    ListNode* cursorNode;
    std::uint8_t* slots;
};

// Null when MainHeap cannot supply the header or the first table.
ObjectRegistry* NewObjectRegistry(std::uint32_t elementSize, std::uint32_t growth, ReuseCallback onReuse);

// The record to fill for number (or a new dynamic record for DynamicNumber); null on exhaustion.
void* AllocateObject(ObjectRegistry* registry, ObjectNumber number);
void* GetObject(const ObjectRegistry* registry, ObjectNumber number);  // trusts dynamic handles
void* IsObject(const ObjectRegistry* registry, ObjectNumber number);   // checks them
void FreeObjectSlot(ObjectRegistry* registry, ObjectNumber number);
// Undoes AllocateObject after a failed creation, leaving nothing behind: the record's handle
// is cleared, so a numbered slot reads as free, and a dynamic record is unlinked and freed.
void AbandonObject(ObjectRegistry* registry, ObjectNumber number, void* record);

// Numbered objects in ascending order, then dynamic ones from oldest to newest. The cursor
// has moved on before an object is returned, so freeing it is safe.
void ResetObjectEnumeration(ObjectRegistry* registry);
void* NextObject(ObjectRegistry* registry, ObjectNumber* number);

// Visits every live object the same order; a visit may free the object it is given.
// Returns false when a visit returned false (and stops there).
using ObjectVisit = bool (*)(ObjectNumber number, void* record, void* userData);
bool ForEachObject(ObjectRegistry* registry, ObjectVisit visit, void* userData);
