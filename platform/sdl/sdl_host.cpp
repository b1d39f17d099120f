#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/host.h"
#include "platform/sdl/host_log.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/stop_signals.h"
#include "platform/window/key_state.h"
#include "platform/window/window.h"

namespace platform::sdl {

namespace {

std::uint64_t presented = 0;
bool stopTaken = false;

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

// After a stop signal the status is the shell's: 128 + the signal.
[[noreturn]] void Exit(int status) {
    if (int stop = StopSignal()) status = 128 + stop;
    HostLog("exit %d after %llu frames presented", status, static_cast<unsigned long long>(presented));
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

// The demo's one way out, taken for a stop signal and for a window's close button.
void PressEscape() {
    ReportKey(VK_ESCAPE, true);
    ReportKey(VK_ESCAPE, false);
}

void TakeStopRequest() {
    if (stopTaken || !StopSignal()) return;
    stopTaken = true;
    HostLog("signal %d", StopSignal());
    PressEscape();
}

void SwitchFullScreen() {
    ToggleFullScreen();
    HostLog("%s", Windowed() ? "window" : "full screen");
}

void OnKey(const SDL_KeyboardEvent& key, bool down) {
    switch (key.keysym.scancode) {
        case SDL_SCANCODE_ESCAPE:
            ReportKey(VK_ESCAPE, down);
            break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            if (down && !key.repeat && (key.keysym.mod & KMOD_ALT)) SwitchFullScreen();
            break;
        case SDL_SCANCODE_TAB:
            if (!down) PostToMain((key.keysym.mod & KMOD_ALT) ? WM_SYSKEYUP : WM_KEYUP, VK_TAB);
            break;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
            if (!down) PostToMain(WM_SYSKEYUP, VK_MENU);
            break;
        default:
            break;
    }
}

void OnMouseButton(const SDL_MouseButtonEvent& button, bool down) {
    bool left = button.button == SDL_BUTTON_LEFT;
    if (!left && button.button != SDL_BUTTON_RIGHT) return;
    std::uint32_t message =
        left ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
    if (down && button.clicks == 2) message = left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
    PostToMain(message, 0);
}

void OnWindowEvent(const SDL_WindowEvent& window) {
    if (window.event == SDL_WINDOWEVENT_FOCUS_LOST) PostFocusChange(false);
    if (window.event == SDL_WINDOWEVENT_FOCUS_GAINED) PostFocusChange(true);
    if (window.event != SDL_WINDOWEVENT_CLOSE) return;
    // A window's close button ends the demo; full screen keeps the window procedure's answer.
    HostLog("close request");
    if (Windowed())
        PressEscape();
    else
        PostToMain(WM_CLOSE, 0);
}

void PollEvents() {
    TakeStopRequest();
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_KEYDOWN:
                OnKey(event.key, true);
                break;
            case SDL_KEYUP:
                OnKey(event.key, false);
                break;
            case SDL_MOUSEBUTTONDOWN:
                OnMouseButton(event.button, true);
                break;
            case SDL_MOUSEBUTTONUP:
                OnMouseButton(event.button, false);
                break;
            case SDL_WINDOWEVENT:
                OnWindowEvent(event.window);
                break;
            default:
                break;
        }
    }
}

// The display's and sound's slots, noted in the host log on their way.
bool SetMode(const DisplayMode& mode) {
    bool set = SetDisplayMode(mode);
    HostLog("screen %dx%dx%d %s: %s", mode.width, mode.height, mode.bitsPerPixel,
            Windowed() ? "window" : "full screen", set ? SDL_GetCurrentVideoDriver() : "refused");
    return set;
}

void RestoreMode() {
    RestoreDisplayMode();
    HostLog("display restored");
}

void PresentFrame(const Surface& frame) {
    Present(frame);
    if (presented++ == 0) HostLog("first frame presented");
}

void CloseSound() {
    CloseAudio();
    HostLog("sound closed");
}

constexpr Host kHost = {"sdl",      TickCount,    SleepFor,   ShowMessageBox, Exit,      OffersBackEnd,
                        PollEvents, PollEvents,   ShowWindow, ShowCursor,     SetMode,   RestoreMode,
                        Format,     PresentFrame, OpenAudio,  CloseSound,     LockAudio, UnlockAudio};

}  // namespace

void Install(const HostOptions& options) {
    OpenHostLog();
    // SDL's own handlers would only queue a quit event; ours end the demo the orderly way.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    CatchStopSignals();
    StartInWindow(options.window);
    InstallHost(kHost);
}

}  // namespace platform::sdl
