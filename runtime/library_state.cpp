/*
 * Allocates a zero-filled MainHeap block and runs the initialiser on it when both exist; size 0 or
 * less gives null.
 */
#include "runtime/library_state.h"

#include "runtime/runtime_heaps.h"

void* AllocateLibraryState(std::int64_t size, LibraryStateHook initialiser, LibraryStateHook) {
    if (size <= 0) return nullptr;
    void* block = HeapAlloc(MainHeap, static_cast<std::size_t>(size), true);
    if (block && initialiser) initialiser(block);
    return block;
}
