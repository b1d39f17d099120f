#pragma once
// The run-time's four private heaps. All grow without limit.
#include "runtime/private_heap.h"

extern Heap* MainHeap;    // created by the program first thing; registries, arrays, lists, backups
extern Heap* StringHeap;  // string buffers; main thread only
extern Heap* NodeHeap;    // dynamic object records and list nodes
extern Heap* MemoryHeap;  // blocks of AllocateMemory

// The program's start-up of all four, the main heap first; a heap that exists is kept.
void StartRuntimeHeaps();
// Destroys all four with every block they still hold and clears them, so a later start begins empty.
void EndRuntimeHeaps();
