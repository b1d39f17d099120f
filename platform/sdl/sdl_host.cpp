#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/host.h"
#include "platform/key_state.h"

namespace platform::sdl {

namespace {

std::uint32_t TickCount() {
    // Like the system tick count: milliseconds of a monotonic clock, cut to 32 bits.
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    return static_cast<std::uint32_t>(ms);
}

void SleepFor(std::uint32_t milliseconds) { SDL_Delay(milliseconds); }

void ReportSdlKey(const SDL_KeyboardEvent& key, bool down) {
    if (key.keysym.sym == SDLK_ESCAPE) ReportKey(VK_ESCAPE, down);
}

void PollEvents() {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN) ReportSdlKey(event.key, true);
        if (event.type == SDL_KEYUP) ReportSdlKey(event.key, false);
    }
}

void ShowMessageBox(const char* text, const char* caption) {
    // Without a display SDL cannot show the box; the caller also prints the text.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
}

[[noreturn]] void Exit(int status) {
    SDL_Quit();
    std::fflush(nullptr);
    std::exit(status);
}

constexpr Host kHost = {"sdl", TickCount, SleepFor, PollEvents, ShowMessageBox, Exit};

}  // namespace

void Install() { InstallHost(kHost); }

}  // namespace platform::sdl
