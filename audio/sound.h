#pragma once
// Sounds held whole in one device buffer each: RIFF WAVE images read as they are, anything
// else decoded completely by a sound decoder plug-in when the sound is caught. Playback is
// then left to the device. Every operation runs on the caller's thread.
#include <cstdint>

#include "runtime/object_registry.h"

namespace platform {
class SoundBuffer;
}

// The registry's element; the buffer comes first as the registry requires.
struct SoundRecord {
    platform::SoundBuffer* buffer;
    ListNode* voices;  // extra playing copies, newest first; payload: the copy's buffer
    std::int32_t pan;
    std::uint32_t frequency;
    std::int32_t volume;
};

constexpr std::uint32_t kSoundLoop = 1;        // PlaySound: repeat until stopped
constexpr std::uint32_t kSoundExtraVoice = 2;  // PlaySound: play on a further copy

// Opens the sound device bound to the run-time's window. The sound registry, or null.
ObjectRegistry* InitSound();

// For DynamicNumber the new sound's handle, for a number a nonzero value; 0 on failure, when
// a sound already under that number is kept. length 0 serves WAVE data only: the image is
// read no further than the 8 + size bytes its RIFF header declares.
ObjectNumber CatchSound(ObjectNumber sound, const void* address, std::uint32_t length);

// Restarts the sound from its beginning, or starts another copy of it; 0 on failure.
std::intptr_t PlaySound(ObjectNumber sound, std::uint32_t flags);

void FreeSound(ObjectNumber sound);
void EndSound();  // frees every sound, releases the device and unloads the back end
