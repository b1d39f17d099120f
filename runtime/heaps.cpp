/*
 * The four runtime heap pointers, each null until created.
 */
#include "runtime/heaps.h"

Heap* MainHeap = nullptr;
Heap* StringHeap = nullptr;
Heap* NodeHeap = nullptr;
Heap* MemoryHeap = nullptr;
