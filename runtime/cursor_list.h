#pragma once
// Doubly linked lists of fixed-size elements with a built-in cursor. Elements live in
// MainHeap and their data comes zero-filled.
#include <cstdint>

struct ListElement {
    ListElement* next;
    ListElement* previous;
    // element data follows
};

struct ListHeader {
    ListElement* first;
    ListElement* last;
    std::uint32_t elementSize;  // data size plus the element header
    std::int32_t count;
    std::int32_t index;               // 1-based position of the current element; 0 when there is none
    const std::intptr_t* descriptor;  // cleans an element's strings before it is freed; may be null
    std::int32_t typeCode;
};

struct ListVariable {
    ListHeader* header;
    ListElement* current;  // null: the cursor stands before the first element
};

inline void* ElementData(ListElement* element) { return element + 1; }
template <class T>
T* ElementData(ListElement* element) {
    return static_cast<T*>(ElementData(element));
}

// Frees any list the variable held, then makes an empty one (variable->header stays null
// when MainHeap cannot supply the header).
void CreateList(ListVariable* list, std::uint32_t dataSize, const std::intptr_t* descriptor,
                std::int32_t typeCode);
// Inserts after the current element (at the head when there is none) and makes it current.
// Null, with the list unchanged, when there is no list or no memory.
ListElement* AddElement(ListVariable* list);
void ResetList(ListVariable* list);
ListElement* NextElement(ListVariable* list);  // null at the end (the last element stays current)
// Deletes the current element; the cursor steps back, so a NextElement loop goes on with the
// element that followed. keepNext: deleting the first makes the new first current.
void DeleteElement(ListVariable* list, bool keepNext = false);
void ClearList(ListVariable* list);
void FreeList(ListVariable* list);
std::int32_t ListSize(const ListVariable* list);

// Structure descriptors: pointer-sized entries. An entry >= 0 is the offset of a string field;
// -2 opens a group (-2, count, offset, element size, nested descriptor address); -1 ends.
constexpr std::intptr_t kDescriptorEnd = -1;
constexpr std::intptr_t kDescriptorArray = -2;  // -2, count, offset, element size, nested descriptor
void CleanStructure(void* data, const std::intptr_t* descriptor);
