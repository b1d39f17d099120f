#pragma once
// The web host's sound: Web Audio at 44,100 Hz pulls the mixer from the page's audio
// callback (web_host.js). The pull runs only while the frame loop waits for the page, on the
// same thread, so locking has nothing to exclude.
#include "platform/host/host.h"

namespace platform::web {

bool OpenAudio(AudioPull pull, void* user);  // false when the page offers no Web Audio
void CloseAudio();
void LockAudio();
void UnlockAudio();

}  // namespace platform::web
