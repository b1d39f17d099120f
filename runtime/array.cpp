#include "runtime/array.h"

#include "runtime/runtime_heaps.h"

void AllocateArray(std::int32_t upperBound, std::uint32_t elementSize, const std::intptr_t* descriptor, void** variable,
                   std::int32_t typeCode) {
    *variable = nullptr;
    if (upperBound < 0) return;
    std::uint64_t bytes = std::uint64_t{elementSize} * (static_cast<std::uint64_t>(upperBound) + 1) + kArrayHeaderBytes;
    char* block = static_cast<char*>(HeapAlloc(MainHeap, static_cast<std::size_t>(bytes), true));
    if (!block) return;
    auto* header = reinterpret_cast<ArrayHeader*>(block);
    header->elementSize = elementSize;
    header->descriptor = descriptor;
    header->owner = variable;
    header->upperBound = upperBound;
    header->typeCode = typeCode;
    *variable = block + kArrayHeaderBytes;
}

void FreeArray(void* elements) {
    if (elements) HeapFree(MainHeap, static_cast<char*>(elements) - kArrayHeaderBytes);
}
