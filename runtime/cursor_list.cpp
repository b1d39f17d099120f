/*
 * Keeps each list as a MainHeap header plus linked elements. The cursor is the current element in
 * the caller's ListVariable, and its 1-based position is header->index. AddElement links a new
 * element after the cursor and moves onto it, and NextElement advances. DeleteElement unlinks the
 * current element and steps the cursor back, so a NextElement loop continues with the following
 * element. Before an element is freed, its string fields are released through the header's
 * descriptor.
 */
#include "runtime/cursor_list.h"

#include <cstring>

#include "runtime/runtime_heaps.h"
#include "runtime/strings.h"

namespace {

// Relies on the new element's zero-filled links: on an empty list both stay null, so it becomes
// first and last.
void LinkAfterCurrent(ListHeader* header, ListElement* current, ListElement* element) {
    if (!current) {
        element->next = header->first;
        if (header->first) header->first->previous = element;
    } else {
        element->previous = current;
        element->next = current->next;
        if (current->next) current->next->previous = element;
        current->next = element;
    }
    if (!element->previous) header->first = element;
    if (!element->next) header->last = element;
}

// Unlinks the current element and returns the element that becomes current (or null).
ListElement* Unlink(ListHeader* header, ListElement* element, bool keepNext) {
    ListElement* previous = element->previous;
    ListElement* next = element->next;
    // The only element: the list empties and the cursor returns before the first.
    if (!previous && !next) {
        header->first = header->last = nullptr;
        return nullptr;
    }
    // Removing the first: without keepNext the cursor goes before the first with index 0; with
    // keepNext the new first is current and index goes back to 1.
    if (!previous) {
        header->first = next;
        next->previous = nullptr;
        if (!keepNext) return nullptr;
        header->index += 1;
        return next;
    }
    // Removing the last or a middle element leaves its predecessor current, matching the
    // decremented index.
    if (!next) {
        header->last = previous;
        previous->next = nullptr;
        return previous;
    }
    previous->next = next;
    next->previous = previous;
    return previous;
}

}  // namespace

void CreateList(ListVariable* list, std::uint32_t dataSize, const std::intptr_t* descriptor,
                std::int32_t typeCode) {
    FreeList(list);
    auto* header = static_cast<ListHeader*>(HeapAlloc(MainHeap, sizeof(ListHeader), true));
    if (!header) return;
    // The link fields are counted in, so ElementData finds the data right behind them.
    header->elementSize = dataSize + sizeof(ListElement);
    header->descriptor = descriptor;
    header->typeCode = typeCode;
    list->header = header;
}

ListElement* AddElement(ListVariable* list) {
    ListHeader* header = list->header;
    if (!header) return nullptr;
    auto* element = static_cast<ListElement*>(HeapAlloc(MainHeap, header->elementSize, true));
    if (!element) return nullptr;
    header->count += 1;
    // The new element stands one after the cursor: at index 2 it becomes 3, and with no cursor,
    // index 0 becomes 1 at the head.
    header->index += 1;
    LinkAfterCurrent(header, list->current, element);
    list->current = element;
    return element;
}

void ResetList(ListVariable* list) {
    list->current = nullptr;
    if (list->header) list->header->index = 0;
}

ListElement* NextElement(ListVariable* list) {
    ListHeader* header = list->header;
    if (!header) return nullptr;
    if (!list->current) {
        if (!header->first) return nullptr;
        list->current = header->first;
        header->index = 1;
        return list->current;
    }
    // At the end the last element stays current and index is unchanged.
    if (!list->current->next) return nullptr;
    list->current = list->current->next;
    header->index += 1;
    return list->current;
}

void DeleteElement(ListVariable* list, bool keepNext) {
    ListHeader* header = list->header;
    ListElement* element = list->current;
    if (!header || !element) return;
    header->count -= 1;
    // Decremented because the cursor steps back onto the predecessor.
    header->index -= 1;
    list->current = Unlink(header, element, keepNext);
    if (header->descriptor) CleanStructure(ElementData(element), header->descriptor);
    HeapFree(MainHeap, element);
}

// Each deletion of the first element puts the cursor before the first again, so NextElement
// restarts at the new head until none is left.
void ClearList(ListVariable* list) {
    ResetList(list);
    while (NextElement(list)) DeleteElement(list);
}

void FreeList(ListVariable* list) {
    if (!list->header) return;
    ClearList(list);
    HeapFree(MainHeap, list->header);
    list->header = nullptr;
}

std::int32_t ListSize(const ListVariable* list) { return list->header ? list->header->count : 0; }

void CleanStructure(void* data, const std::intptr_t* descriptor) {
    auto* bytes = static_cast<char*>(data);
    // An offset entry names a pointer read with memcpy whatever its alignment; null pointers are
    // skipped. Example: {8, -2, 3, 16, 24, nested, -1} frees the string at 8, then cleans 24-byte
    // elements at 16, 40 and 64 with nested.
    for (const std::intptr_t* entry = descriptor; *entry != kDescriptorEnd;) {
        if (*entry == kDescriptorArray) {
            std::intptr_t count = entry[1], offset = entry[2], size = entry[3];
            auto* nested = reinterpret_cast<const std::intptr_t*>(entry[4]);
            for (std::intptr_t k = 0; k < count; ++k) CleanStructure(bytes + offset + k * size, nested);
            entry += 5;
            continue;
        }
        char* text;
        std::memcpy(&text, bytes + *entry, sizeof text);
        if (text) FreeString(text);
        ++entry;
    }
}
