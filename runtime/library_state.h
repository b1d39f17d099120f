#pragma once
// Library state blocks: where a library keeps its working state, one zero-filled MainHeap block each.
#include <cstdint>

// Made once per library; initialiser runs on the new block. The finaliser is kept for symmetry
// and never called: the block lives until the process ends.
using LibraryStateHook = void (*)(void* block);
void* AllocateLibraryState(std::int64_t size, LibraryStateHook initialiser, LibraryStateHook finaliser);
inline void* LibraryState(void* block) { return block; }
