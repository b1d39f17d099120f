#pragma once
// Private heaps. Each heap knows its live blocks: destroying it frees everything it still
// holds, and its counters show whether a layer gave back what it took.
#include <cstddef>

struct Heap;

// serialised: operations on the heap lock it, so several threads may share it.
Heap* HeapCreate(bool serialised, std::size_t initialSize);
void HeapDestroy(Heap* heap);  // frees every live block; null is ignored

void* HeapAlloc(Heap* heap, std::size_t size, bool zeroFill);  // null when exhausted
// Resizes a block; bytes past the old size are zero when zeroFill. Null (old block intact) on failure.
void* HeapReAlloc(Heap* heap, void* block, std::size_t size, bool zeroFill);
void HeapFree(Heap* heap, void* block);  // null is ignored
std::size_t HeapBlockSize(const void* block);

std::size_t HeapLiveBlocks(const Heap* heap);
std::size_t HeapLiveBytes(const Heap* heap);

// A heap that refuses requests once its live bytes would pass limit (0 = no limit).
// Lets tests run the out-of-memory paths.
void HeapSetLimit(Heap* heap, std::size_t limit);
