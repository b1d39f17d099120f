#pragma once
// The Ogg Vorbis sound decoder plug-in, decoding through vorbisfile straight from memory.
#include <cstddef>
#include <cstdint>

// Registers the plug-in; later calls do nothing.
void UseOGGSoundDecoder();

// vorbisfile's data source over the bytes in memory; source is an open Ogg Vorbis instance.
// A position at or past the end reads nothing; seeks always succeed and are not clamped.
std::size_t MemoryRead(void* destination, std::size_t elementSize, std::size_t count, void* source);
int MemorySeek(void* source, std::int64_t offset, int whence);
int MemoryClose(void* source);
long MemoryTell(void* source);
