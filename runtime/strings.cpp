/*
 * Keeps string buffers in StringHeap, which InitStrings creates unserialised, allocating length +
 * 5 bytes for each copy.
 */
#include "runtime/strings.h"

#include <cstring>

#include "runtime/runtime_heaps.h"

void InitStrings() {
    if (!StringHeap) StringHeap = HeapCreate(false, 4096);
}

void AllocateString(char** variable, const char* text) {
    if (!text) return;
    std::size_t length = std::strlen(text);
    auto* buffer = static_cast<char*>(HeapAlloc(StringHeap, length + 5, false));
    // On failure *variable keeps its old value.
    if (!buffer) return;
    std::memcpy(buffer, text, length + 1);
    *variable = buffer;
}

std::int32_t AssignString(char** variable, const char* text) {
    if (!text) {
        FreeString(*variable);
        *variable = nullptr;
        return 1;
    }
    std::size_t length = std::strlen(text);
    // Resizing could move the buffer that text points into; copy through a fresh block.
    auto* buffer = static_cast<char*>(HeapAlloc(StringHeap, length + 5, false));
    // A failed allocation returns 0 and leaves the old string in place; for "abc" a success
    // returns 4.
    if (!buffer) return 0;
    std::memcpy(buffer, text, length + 1);
    FreeString(*variable);
    *variable = buffer;
    return static_cast<std::int32_t>(length + 1);
}

void FreeString(char* buffer) { HeapFree(StringHeap, buffer); }
