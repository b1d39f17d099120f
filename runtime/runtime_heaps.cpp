#include "runtime/runtime_heaps.h"

Heap* MainHeap = nullptr;
Heap* StringHeap = nullptr;
Heap* NodeHeap = nullptr;
Heap* MemoryHeap = nullptr;
