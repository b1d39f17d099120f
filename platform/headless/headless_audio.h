#pragma once
// The headless host's audio device: the driver pulls the mixer in sample frames, and what it
// produced is kept in memory, so a recording's sound lines up with its frames.
#include <cstdint>
#include <vector>

#include "platform/host/host.h"

namespace platform::headless {

// Host slots. Only one output can be open at a time.
bool OpenAudio(AudioPull pull, void* user);
void CloseAudio();
void LockAudio();
void UnlockAudio();

// Pulls exactly frameCount stereo frames from the open device (silence when none is open) and
// appends them to the capture.
void RenderAudio(std::uint32_t frameCount);
const std::vector<std::int16_t>& CapturedAudio();  // interleaved left, right
void ResetAudio();                                 // closes nothing; forgets what was captured
bool AudioOpen();                                  // for tests: whether a device holds the output

}  // namespace platform::headless
