#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/host.h"
#include "platform/window/key_state.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_display.h"
#include "platform/window/window.h"

namespace platform::sdl {

namespace {

std::uint32_t TickCount() {
    // Like the system tick count: milliseconds of a monotonic clock, cut to 32 bits.
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SleepFor(std::uint32_t milliseconds) { SDL_Delay(milliseconds); }

void ShowMessageBox(const char* text, const char* caption) {
    // Without a display SDL cannot show the box; the caller also prints the text.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
}

[[noreturn]] void Exit(int status) {
    SDL_Quit();
    std::fflush(nullptr);
    std::exit(status);
}

bool OffersBackEnd(const char* module) {
    // The display and its keyboard need SDL's video; sound opens its device when created.
    if (std::strcmp(module, "DDRAW.DLL") == 0 || std::strcmp(module, "DINPUT.DLL") == 0) return StartVideo();
    return true;
}

void PostToMain(std::uint32_t message, WPARAM wParam) {
    if (HWND window = MainWindow()) PostMessage(window, message, wParam, 0);
}

void OnKey(const SDL_KeyboardEvent& key, bool down) {
    switch (key.keysym.scancode) {
        case SDL_SCANCODE_ESCAPE: ReportKey(VK_ESCAPE, down); break;
        case SDL_SCANCODE_TAB:
            if (!down) PostToMain((key.keysym.mod & KMOD_ALT) ? WM_SYSKEYUP : WM_KEYUP, VK_TAB);
            break;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
            if (!down) PostToMain(WM_SYSKEYUP, VK_MENU);
            break;
        default: break;
    }
}

void OnMouseButton(const SDL_MouseButtonEvent& button, bool down) {
    bool left = button.button == SDL_BUTTON_LEFT;
    if (!left && button.button != SDL_BUTTON_RIGHT) return;
    std::uint32_t message = left ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
    if (down && button.clicks == 2) message = left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
    PostToMain(message, 0);
}

void OnWindowEvent(const SDL_WindowEvent& window) {
    if (window.event == SDL_WINDOWEVENT_FOCUS_LOST) PostFocusChange(false);
    if (window.event == SDL_WINDOWEVENT_FOCUS_GAINED) PostFocusChange(true);
    if (window.event == SDL_WINDOWEVENT_CLOSE) PostToMain(WM_CLOSE, 0);
}

void PollEvents() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_KEYDOWN: OnKey(event.key, true); break;
            case SDL_KEYUP: OnKey(event.key, false); break;
            case SDL_MOUSEBUTTONDOWN: OnMouseButton(event.button, true); break;
            case SDL_MOUSEBUTTONUP: OnMouseButton(event.button, false); break;
            case SDL_WINDOWEVENT: OnWindowEvent(event.window); break;
            case SDL_QUIT: PostToMain(WM_CLOSE, 0); break;
            default: break;
        }
    }
}

constexpr Host kHost = {"sdl",          TickCount,      SleepFor,   ShowMessageBox, Exit,
                        OffersBackEnd,  PollEvents,     ShowWindow, ShowCursor,     SetDisplayMode,
                        RestoreDisplayMode, Format,     Present,    OpenAudio,      CloseAudio,
                        LockAudio,      UnlockAudio};

}  // namespace

void Install() { InstallHost(kHost); }

}  // namespace platform::sdl
