#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <cstdio>

#include "platform/core/error.h"

namespace platform::sdl {

namespace {

SDL_AudioDeviceID device = 0;
AudioPull openPull = nullptr;
void* openUser = nullptr;
char failure[256];  // LastError() keeps the pointer

bool FailWithSdlReason(const char* what) {
    std::snprintf(failure, sizeof failure, "SDL audio: %s: %s", what, SDL_GetError());
    return Fail(failure);
}

// About this much sound is queued ahead of the speaker, so a moment's delay of the audio
// thread (a busy machine, a slow frame) never starves the device. Latency hardly matters
// for music.
constexpr std::uint32_t kQueuedMilliseconds = 100;

// SDL converts to the device's own format behind this, so the stream is always ours. The
// mixer neither allocates nor waits, and the main thread holds the lock only briefly.
void Callback(void*, Uint8* stream, int length) {
    openPull(reinterpret_cast<std::int16_t*>(stream), static_cast<std::uint32_t>(length) / 4, openUser);
}

}  // namespace

// PulseAudio asks the server for one period's target length; the others keep at least two.
std::uint32_t QueuedPeriods(const char* driver) {
    if (driver && (SDL_strcmp(driver, "pulseaudio") == 0 || SDL_strcmp(driver, "pipewire") == 0)) return 1;
    return 2;
}

// The power of two of frames whose queued periods come nearest the margin.
std::uint32_t PeriodFrames(const char* driver) {
    std::uint32_t wanted = kOutputRate * kQueuedMilliseconds / 1000 / QueuedPeriods(driver);
    std::uint32_t frames = 256;
    while (frames * 2 <= 16384 && frames * 3 / 2 < wanted) frames *= 2;
    return frames;
}

bool OpenAudio(AudioPull pull, void* user) {
    if (device != 0) return Fail("SDL audio: the output is already open");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return FailWithSdlReason("no audio subsystem");
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(kOutputRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = static_cast<Uint16>(PeriodFrames(SDL_GetCurrentAudioDriver()));
    wanted.callback = Callback;
    openPull = pull;
    openUser = user;
    SDL_AudioSpec obtained{};
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        FailWithSdlReason("no output device");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void CloseAudio() {
    if (device == 0) return;
    SDL_CloseAudioDevice(device);  // waits for a running callback to return
    device = 0;
    openPull = nullptr;
    openUser = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void LockAudio() {
    if (device != 0) SDL_LockAudioDevice(device);
}

void UnlockAudio() {
    if (device != 0) SDL_UnlockAudioDevice(device);
}

}  // namespace platform::sdl
