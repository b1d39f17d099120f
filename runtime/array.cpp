/*
 * Puts each array's header and elements in one zero-filled MainHeap block and hands out element
 * 0's address; FreeArray steps back over the header to free the whole block.
 */
#include "runtime/array.h"

#include "runtime/runtime_heaps.h"

void* AllocateArrayBlock(std::int32_t upperBound, std::uint32_t elementSize, const std::intptr_t* descriptor,
                         const void* owner, std::int32_t typeCode) {
    // size x (upper bound + 1) + header: upper bound -1 asks for the header alone.
    if (upperBound < -1) return nullptr;
    // Computed in 64 bits so the count cannot wrap: elementSize 8 and upperBound 9 give 80 bytes
    // plus kArrayHeaderBytes; upperBound -1 gives the header alone.
    std::uint64_t bytes =
        std::uint64_t{elementSize} * (static_cast<std::uint64_t>(std::int64_t{upperBound} + 1)) +
        kArrayHeaderBytes;
    char* block = static_cast<char*>(HeapAlloc(MainHeap, static_cast<std::size_t>(bytes), true));
    if (!block) return nullptr;
    auto* header = reinterpret_cast<ArrayHeader*>(block);
    header->elementSize = elementSize;
    header->descriptor = descriptor;
    header->owner = owner;
    header->upperBound = upperBound;
    header->typeCode = typeCode;
    return block + kArrayHeaderBytes;
}

// The owner recorded is the variable's own address.
void AllocateArray(std::int32_t upperBound, std::uint32_t elementSize, const std::intptr_t* descriptor,
                   void** variable, std::int32_t typeCode) {
    *variable = AllocateArrayBlock(upperBound, elementSize, descriptor, variable, typeCode);
}

void FreeArray(void* elements) {
    if (elements) HeapFree(MainHeap, static_cast<char*>(elements) - kArrayHeaderBytes);
}
