#pragma once
// Zero-filled memory blocks for the demo's objects, and the library state blocks.
#include <cstdint>

void InitMemory();  // creates MemoryHeap

void* AllocateMemory(std::int64_t size);  // zero-filled; null when size <= 0 or the heap is exhausted
void FreeMemory(void* block);             // null is ignored

// One zero-filled MainHeap block per library, made once; initialiser runs on the new block.
// The finaliser is kept for symmetry and never called: the block lives until the process ends.
using LibraryStateHook = void (*)(void* block);
void* AllocateLibraryState(std::int64_t size, LibraryStateHook initialiser, LibraryStateHook finaliser);
inline void* LibraryState(void* block) { return block; }
