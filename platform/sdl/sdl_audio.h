#pragma once
// The SDL host's audio device: the mixer runs in SDL's audio callback, on SDL's thread.
// Opening initialises SDL's audio subsystem and closing quits it.
#include "platform/host/host.h"

namespace platform::sdl {

bool OpenAudio(AudioPull pull, void* user);  // false with SDL's reason in LastError()
void CloseAudio();
void LockAudio();
void UnlockAudio();

}  // namespace platform::sdl
