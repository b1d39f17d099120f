/*
 * Keeps one SDL window in file-level state, together with its mode, title and the user's windowed
 * choice. StartVideo initialises SDL video once and gives up when ShowsPicture rejects the driver.
 * SetDisplayMode keeps the window when the size is unchanged; otherwise it destroys the window and
 * creates a new hidden window and presenter, which ShowWindow later reveals under the stored
 * title. ToggleFullScreen moves the live window between a centred, resizable window of the mode's
 * size and a borderless, desktop-sized full screen. Destroy closes the presenter before the
 * window, and StopVideo destroys both before quitting the subsystem.
 */
#include "platform/sdl/sdl_display.h"

#include <SDL.h>

#include <string>

#include "platform/core/error.h"
#include "platform/display/surface.h"
#include "platform/sdl/sdl_present.h"
#include "platform/sdl/video_driver.h"

namespace platform::sdl {

namespace {

// The window, the mode it was opened for (zeroed when there is none), and the title used when it
// is created or shown.
struct Display {
    SDL_Window* window = nullptr;
    DisplayMode mode{};
    std::string title;
};
Display display;
bool windowed = false;  // the user's choice, kept when the screen is opened again
// Kept at file scope, so the message stays readable after FailWithSdl returns.
char reason[256];

bool FailWithSdl(const char* what) {
    SDL_snprintf(reason, sizeof reason, "%s: %s", what, SDL_GetError());
    return Fail(reason);
}

void Destroy() {
    // The presenter was opened on this window, so it is closed before the window goes; the mode is
    // zeroed so that no later size check matches.
    ClosePresenter();
    if (display.window) SDL_DestroyWindow(display.window);
    display.window = nullptr;
    display.mode = DisplayMode{};
}

SDL_Rect DesktopBounds(const DisplayMode& mode) {
    SDL_Rect desktop{0, 0, mode.width, mode.height};
    // The rectangle starts as the mode's size at the origin and is then filled with display 0's
    // bounds.
    SDL_GetDisplayBounds(0, &desktop);
    return desktop;
}

SDL_Window* CreateWindow(const DisplayMode& mode) {
    const char* title = display.title.c_str();
    // Both kinds of window start hidden; ShowWindow shows them.
    if (windowed) {
        return SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, mode.width,
                                mode.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    }
    // Sized to the desktop from the start, so the window covers it even where no window
    // manager honours the full-screen request.
    SDL_Rect desktop = DesktopBounds(mode);
    return SDL_CreateWindow(title, desktop.x, desktop.y, desktop.w, desktop.h,
                            SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
}

}  // namespace

bool StartVideo() {
    // A second call does nothing, so the hints are set only before the first initialisation.
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return FailWithSdl("SDL video");
    // When there is no picture the subsystem is quit again, so SDL_WasInit is false and a later
    // StartVideo tries afresh.
    if (!ShowsPicture(SDL_GetCurrentVideoDriver(), SDL_getenv("SDL_VIDEODRIVER"))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Fail("no display");
    }
    return true;
}

// Only records the choice; it takes effect when the next window is created.
void StartInWindow(bool window) { windowed = window; }

bool Windowed() { return windowed; }

void ToggleFullScreen() {
    // The choice flips even without a window, so the next window is created in the new state.
    windowed = !windowed;
    if (!display.window) return;
    SDL_Window* window = display.window;
    if (windowed) {
        // Full screen is left first, then the border and resizing return and the window takes the
        // mode's size, centred.
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowResizable(window, SDL_TRUE);
        SDL_SetWindowSize(window, display.mode.width, display.mode.height);
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        return;
    }
    // The geometry CreateWindow gives a full-screen window is set before full screen is requested.
    SDL_Rect desktop = DesktopBounds(display.mode);
    SDL_SetWindowResizable(window, SDL_FALSE);
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, desktop.x, desktop.y);
    SDL_SetWindowSize(window, desktop.w, desktop.h);
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void ShowWindow(bool visible, const char* title) {
    // The title is stored even without a window, so CreateWindow can use it.
    display.title = title ? title : "";
    if (!display.window) return;
    SDL_SetWindowTitle(display.window, display.title.c_str());
    if (visible) {
        SDL_ShowWindow(display.window);
        SDL_RaiseWindow(display.window);
    } else {
        SDL_HideWindow(display.window);
    }
}

void ShowCursor(bool visible) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool SetDisplayMode(const DisplayMode& mode) {
    if (!StartVideo()) return false;
    // Only 8, 15, 16, 24 and 32 bits are accepted; any other depth fails before the window is
    // touched.
    if (mode.bitsPerPixel != 8 && mode.bitsPerPixel != 15 && mode.bitsPerPixel != 16 &&
        mode.bitsPerPixel != 24 && mode.bitsPerPixel != 32) {
        return Fail("SDL display: no such depth");
    }
    // For the same size the window and presenter are kept and only the stored mode changes.
    if (display.window && display.mode.width == mode.width && display.mode.height == mode.height) {
        display.mode = mode;
        return true;
    }
    // On any failure after this point the display is left with no window and a zeroed mode.
    Destroy();
    display.window = CreateWindow(mode);
    if (!display.window) return FailWithSdl("SDL window");
    if (!OpenPresenter(display.window, mode)) {
        Destroy();
        return false;
    }
    display.mode = mode;
    return true;
}

void RestoreDisplayMode() { Destroy(); }

DisplayFormat Format(std::int32_t bitsPerPixel) {
    // 15 bits gives 5-5-5 masks and 16 bits gives 5-6-5; every other depth, 8 included, gets 8-8-8
    // masks.
    if (bitsPerPixel == 15) return {0x7C00, 0x03E0, 0x001F};
    if (bitsPerPixel == 16) return {0xF800, 0x07E0, 0x001F};
    return {0xFF0000, 0x00FF00, 0x0000FF};
}

void Present(const Surface& frame) { PresentFrame(frame); }

void StopVideo() {
    Destroy();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace platform::sdl
