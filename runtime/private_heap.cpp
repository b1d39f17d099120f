/*
 * Backs each private heap with malloc blocks, each preceded by a header that links it into the
 * heap's two-way list of live blocks and keeps its size. Allocating, resizing and freeing link or
 * unlink that header and keep the block and byte counters current. They hold the heap's mutex only
 * when the heap was created serialised. HeapDestroy walks the list to free whatever remains.
 */
#include "runtime/private_heap.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// Every block carries a header linking it into its heap's list of live blocks.
struct alignas(16) BlockHeader {
    Heap* owner;
    BlockHeader* previous;
    BlockHeader* next;
    std::size_t size;
};

// The payload starts right after its header, so stepping one header back finds it; alignas(16)
// keeps the payload at the block's 16-byte alignment.
BlockHeader* HeaderOf(const void* block) {
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(block))) - 1;
}

}  // namespace

struct Heap {
    bool serialised;
    std::mutex mutex;
    // newest heads the list; bytes counts payload bytes only, headers excluded.
    BlockHeader* newest = nullptr;
    std::size_t blocks = 0;
    std::size_t bytes = 0;
    std::size_t limit = 0;
};

namespace {

class HeapLock {
  public:
    explicit HeapLock(Heap* heap) : heap_(heap) {
        if (heap_->serialised) heap_->mutex.lock();
    }
    ~HeapLock() {
        if (heap_->serialised) heap_->mutex.unlock();
    }
    HeapLock(const HeapLock&) = delete;
    HeapLock& operator=(const HeapLock&) = delete;

  private:
    Heap* heap_;
};

bool WouldPassLimit(const Heap* heap, std::size_t extra) {
    // Limit 0 means none. With limit 100 and 60 bytes live, a request for 50 is refused because
    // 110 passes 100.
    return heap->limit != 0 && heap->bytes + extra > heap->limit;
}

void Link(Heap* heap, BlockHeader* header) {
    header->owner = heap;
    header->previous = nullptr;
    header->next = heap->newest;
    if (heap->newest) heap->newest->previous = header;
    heap->newest = header;
    heap->blocks += 1;
    heap->bytes += header->size;
}

void Unlink(Heap* heap, BlockHeader* header) {
    if (header->previous)
        header->previous->next = header->next;
    else
        heap->newest = header->next;
    if (header->next) header->next->previous = header->previous;
    heap->blocks -= 1;
    heap->bytes -= header->size;
}

}  // namespace

// initialSize is not used; blocks come from malloc one by one.
Heap* HeapCreate(bool serialised, std::size_t) {
    Heap* heap = new (std::nothrow) Heap;
    if (heap) heap->serialised = serialised;
    return heap;
}

void HeapDestroy(Heap* heap) {
    if (!heap) return;
    for (BlockHeader* header = heap->newest; header;) {
        BlockHeader* next = header->next;
        std::free(header);
        header = next;
    }
    delete heap;
}

void* HeapAlloc(Heap* heap, std::size_t size, bool zeroFill) {
    // Sizes above a quarter of the size_t range are refused, so adding the header cannot overflow.
    if (!heap || size > (static_cast<std::size_t>(-1) >> 2)) return nullptr;
    HeapLock lock(heap);
    if (WouldPassLimit(heap, size)) return nullptr;
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
    if (!header) return nullptr;
    header->size = size;
    if (zeroFill) std::memset(header + 1, 0, size);
    Link(heap, header);
    return header + 1;
}

void* HeapReAlloc(Heap* heap, void* block, std::size_t size, bool zeroFill) {
    if (!block) return HeapAlloc(heap, size, zeroFill);
    if (!heap || size > (static_cast<std::size_t>(-1) >> 2)) return nullptr;
    HeapLock lock(heap);
    BlockHeader* old = HeaderOf(block);
    std::size_t oldSize = old->size;
    // Only growth counts against the limit, so a shrink is never refused by it.
    if (size > oldSize && WouldPassLimit(heap, size - oldSize)) return nullptr;
    // The header leaves the list before realloc, because realloc may move it while its neighbours
    // still point at the old address.
    Unlink(heap, old);
    auto* header = static_cast<BlockHeader*>(std::realloc(old, sizeof(BlockHeader) + size));
    if (!header) {
        // realloc leaves the old block intact on failure, so it is linked back in, now as the
        // newest block.
        Link(heap, old);
        return nullptr;
    }
    header->size = size;
    // Only the bytes past the old size are cleared; realloc copies the kept part.
    if (zeroFill && size > oldSize)
        std::memset(reinterpret_cast<char*>(header + 1) + oldSize, 0, size - oldSize);
    Link(heap, header);
    return header + 1;
}

void HeapFree(Heap* heap, void* block) {
    if (!heap || !block) return;
    HeapLock lock(heap);
    BlockHeader* header = HeaderOf(block);
    Unlink(heap, header);
    std::free(header);
}

std::size_t HeapBlockSize(const void* block) { return block ? HeaderOf(block)->size : 0; }

std::size_t HeapLiveBlocks(const Heap* heap) { return heap ? heap->blocks : 0; }

std::size_t HeapLiveBytes(const Heap* heap) { return heap ? heap->bytes : 0; }

void HeapSetLimit(Heap* heap, std::size_t limit) {
    if (heap) heap->limit = limit;
}
