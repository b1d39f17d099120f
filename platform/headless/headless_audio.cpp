#include "platform/headless/headless_audio.h"

#include "platform/core/error.h"

namespace platform::headless {

namespace {
AudioPull openPull = nullptr;
void* openUser = nullptr;
std::vector<std::int16_t> captured;
}  // namespace

bool OpenAudio(AudioPull pull, void* user) {
    if (!pull) return Fail("headless audio: no mixer to pull");
    if (openPull) return Fail("headless audio: the output is already open");
    openPull = pull;
    openUser = user;
    return true;
}

void CloseAudio() {
    openPull = nullptr;
    openUser = nullptr;
}

// The pull runs on the caller's thread, inside RenderAudio: nothing to exclude.
void LockAudio() {}

void UnlockAudio() {}

void RenderAudio(std::uint32_t frameCount) {
    std::size_t start = captured.size();
    captured.resize(start + std::size_t{frameCount} * 2);  // silence unless a device fills it
    if (openPull) openPull(captured.data() + start, frameCount, openUser);
}

const std::vector<std::int16_t>& CapturedAudio() { return captured; }

void ResetAudio() { captured.clear(); }

bool AudioOpen() { return openPull != nullptr; }

}  // namespace platform::headless
