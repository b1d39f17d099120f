#pragma once
// The SDL host's audio device: the mixer runs in SDL's audio callback, on SDL's thread.
// Opening initialises SDL's audio subsystem and closing quits it.
#include <cstdint>

#include "platform/host/host.h"

namespace platform::sdl {

bool OpenAudio(AudioPull pull, void* user);  // false with SDL's reason in LastError()
void CloseAudio();
void LockAudio();
void UnlockAudio();

// The callback's period for one of SDL's audio back ends, and how many such periods that back
// end keeps queued: together about 100 ms, so a moment's delay never starves the device.
std::uint32_t PeriodFrames(const char* driver);
std::uint32_t QueuedPeriods(const char* driver);

}  // namespace platform::sdl
