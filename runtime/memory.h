#pragma once
// Zero-filled memory blocks for the demo's objects.
#include <cstdint>

void InitMemory();  // creates MemoryHeap

void* AllocateMemory(std::int64_t size);  // zero-filled; null when size <= 0 or the heap is exhausted
void FreeMemory(void* block);             // null is ignored
