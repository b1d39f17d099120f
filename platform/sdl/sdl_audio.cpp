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

// SDL converts to the device's own format behind this, so the stream is always ours.
void Callback(void*, Uint8* stream, int length) {
    openPull(reinterpret_cast<std::int16_t*>(stream), static_cast<std::uint32_t>(length) / 4, openUser);
}

}  // namespace

bool OpenAudio(AudioPull pull, void* user) {
    if (device != 0) return Fail("SDL audio: the output is already open");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return FailWithSdlReason("no audio subsystem");
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(kOutputRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;  // about 23 ms a period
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
