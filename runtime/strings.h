#pragma once
// String variables: a pointer to a zero-terminated buffer in StringHeap, or null for "".
// A buffer for n characters has n + 5 bytes. Main thread only.
#include <cstdint>

void InitStrings();  // creates StringHeap

// Stores a new copy of text in *variable without freeing its old buffer; null text does nothing.
void AllocateString(char** variable, const char* text);
// Makes *variable hold a copy of text and returns length + 1; null text frees it and returns 1.
std::int32_t AssignString(char** variable, const char* text);
void FreeString(char* buffer);  // null is ignored
