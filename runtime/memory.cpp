/*
 * Serves the demo's blocks from MemoryHeap, which InitMemory creates on its first call and later
 * calls keep.
 */
#include "runtime/memory.h"

#include "runtime/runtime_heaps.h"

void InitMemory() {
    if (!MemoryHeap) MemoryHeap = HeapCreate(true, 4096);
}

void* AllocateMemory(std::int64_t size) {
    if (size <= 0) return nullptr;
    return HeapAlloc(MemoryHeap, static_cast<std::size_t>(size), true);
}

void FreeMemory(void* block) { HeapFree(MemoryHeap, block); }
