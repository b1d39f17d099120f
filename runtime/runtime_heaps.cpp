/*
 * Owns the four run-time heap pointers. Start creates the serialised main heap, then lets strings,
 * node lists and memory create theirs; end destroys each one and nulls it.
 */
#include "runtime/runtime_heaps.h"

#include <initializer_list>

#include "runtime/memory.h"
#include "runtime/node_list.h"
#include "runtime/strings.h"

Heap* MainHeap = nullptr;
Heap* StringHeap = nullptr;
Heap* NodeHeap = nullptr;
Heap* MemoryHeap = nullptr;

void StartRuntimeHeaps() {
    if (!MainHeap) MainHeap = HeapCreate(true, 4096);
    InitStrings();
    InitNodeLists();
    InitMemory();
}

void EndRuntimeHeaps() {
    for (Heap** heap : {&MainHeap, &StringHeap, &NodeHeap, &MemoryHeap}) {
        HeapDestroy(*heap);
        *heap = nullptr;
    }
}
