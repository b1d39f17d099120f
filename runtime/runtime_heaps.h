#pragma once
// The run-time's four private heaps. All grow without limit.
#include "runtime/private_heap.h"

extern Heap* MainHeap;    // created by the program first thing; registries, arrays, lists, backups
extern Heap* StringHeap;  // string buffers; main thread only
extern Heap* NodeHeap;    // dynamic object records and list nodes
extern Heap* MemoryHeap;  // blocks of AllocateMemory
