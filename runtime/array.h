#pragma once
// Dynamically sized arrays in MainHeap. The variable holds the address of element 0; the
// header sits in the same block just in front of it.
#include <cstddef>
#include <cstdint>

struct ArrayHeader {
    std::uint32_t elementSize;
    const std::intptr_t* descriptor;  // stored, not used here
    const void* owner;                // address of the caller's array variable; stored, not used here
    std::int32_t upperBound;          // the array has upperBound + 1 elements; -1: none
    std::int32_t typeCode;            // stored, not used here
};

// Element 0 lies this far behind the start of the block (the header, kept 16-byte aligned).
constexpr std::size_t kArrayHeaderBytes = (sizeof(ArrayHeader) + 15) / 16 * 16;

// A zero-filled block of upperBound + 1 elements behind a filled header; returns element 0's
// address, or null when the block cannot be had or upperBound is below -1. Upper bound -1
// gives a valid array without elements. owner is only recorded in the header.
void* AllocateArrayBlock(std::int32_t upperBound, std::uint32_t elementSize, const std::intptr_t* descriptor,
                         const void* owner, std::int32_t typeCode);
// Stores element 0's address in *variable, or null when the block cannot be had.
// The caller frees any previous block with FreeArray first.
void AllocateArray(std::int32_t upperBound, std::uint32_t elementSize, const std::intptr_t* descriptor,
                   void** variable, std::int32_t typeCode);
void FreeArray(void* elements);  // null is ignored

template <class T>
void AllocateArray(std::int32_t upperBound, T** variable, std::int32_t typeCode = 7) {
    *variable = static_cast<T*>(AllocateArrayBlock(upperBound, sizeof(T), nullptr, variable, typeCode));
}

inline const ArrayHeader* HeaderOfArray(const void* elements) {
    return reinterpret_cast<const ArrayHeader*>(static_cast<const char*>(elements) - kArrayHeaderBytes);
}
