#include "platform/sdl/sdl_display.h"

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/core/error.h"
#include "platform/display/surface.h"

namespace platform::sdl {

namespace {

struct Display {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    Uint32 textureFormat = 0;
    DisplayMode mode{};
    std::string title;
    bool vsync = false;
    Uint64 lastPresent = 0;
    int refreshRate = 60;
    std::vector<Uint32> converted;  // 8-bit frames go through their palette
};
Display display;
char reason[256];

bool FailWithSdl(const char* what) {
    SDL_snprintf(reason, sizeof reason, "%s: %s", what, SDL_GetError());
    return Fail(reason);
}

// The texture format that takes a surface's bytes unchanged, or 0 when they need converting.
Uint32 TextureFormatOf(const PixelFormat& format) {
    switch (format.bitsPerPixel) {
        case 32: return format.redMask == 0xFF0000 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_BGR888;
        case 24: return format.redMask == 0xFF0000 ? SDL_PIXELFORMAT_BGR24 : SDL_PIXELFORMAT_RGB24;
        case 16: return format.greenMask == 0x07E0 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
        default: return 0;
    }
}

bool EnsureTexture(Uint32 format, int width, int height) {
    if (display.texture && display.textureFormat == format) return true;
    if (display.texture) SDL_DestroyTexture(display.texture);
    display.texture = SDL_CreateTexture(display.renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    display.textureFormat = format;
    return display.texture != nullptr;
}

// Without vertical sync, presents are paced to the display's refresh rate.
void Pace() {
    if (display.vsync) return;
    Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 period = frequency / Uint64(display.refreshRate > 0 ? display.refreshRate : 60);
    Uint64 now = SDL_GetPerformanceCounter();
    if (display.lastPresent && now - display.lastPresent < period) {
        SDL_Delay(Uint32((period - (now - display.lastPresent)) * 1000 / frequency));
    }
    display.lastPresent = SDL_GetPerformanceCounter();
}

void Destroy() {
    if (display.texture) SDL_DestroyTexture(display.texture);
    if (display.renderer) SDL_DestroyRenderer(display.renderer);
    if (display.window) SDL_DestroyWindow(display.window);
    display.texture = nullptr;
    display.renderer = nullptr;
    display.window = nullptr;
    display.mode = DisplayMode{};
}

}  // namespace

bool StartVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return FailWithSdl("SDL video");
    return true;
}

void ShowWindow(bool visible, const char* title) {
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
    if (mode.bitsPerPixel != 8 && mode.bitsPerPixel != 15 && mode.bitsPerPixel != 16 && mode.bitsPerPixel != 24 &&
        mode.bitsPerPixel != 32) {
        return Fail("SDL display: no such depth");
    }
    if (display.window && display.mode.width == mode.width && display.mode.height == mode.height) {
        display.mode = mode;
        return true;
    }
    Destroy();
    // Sized to the desktop from the start, so the window covers it even where no window
    // manager honours the full-screen request.
    SDL_Rect desktop{0, 0, mode.width, mode.height};
    SDL_GetDisplayBounds(0, &desktop);
    display.window = SDL_CreateWindow(display.title.c_str(), desktop.x, desktop.y, desktop.w, desktop.h,
                                      SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (!display.window) return FailWithSdl("SDL window");
    display.renderer = SDL_CreateRenderer(display.window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!display.renderer) display.renderer = SDL_CreateRenderer(display.window, -1, 0);
    if (!display.renderer) {
        Destroy();
        return FailWithSdl("SDL renderer");
    }
    SDL_RendererInfo info;
    display.vsync = SDL_GetRendererInfo(display.renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    SDL_DisplayMode current;
    if (SDL_GetCurrentDisplayMode(0, &current) == 0 && current.refresh_rate > 0) display.refreshRate = current.refresh_rate;
    SDL_RenderSetLogicalSize(display.renderer, mode.width, mode.height);  // black bars keep the aspect
    SDL_SetRenderDrawColor(display.renderer, 0, 0, 0, 255);
    display.mode = mode;
    return true;
}

void RestoreDisplayMode() { Destroy(); }

DisplayFormat Format(std::int32_t bitsPerPixel) {
    if (bitsPerPixel == 15) return {0x7C00, 0x03E0, 0x001F};
    if (bitsPerPixel == 16) return {0xF800, 0x07E0, 0x001F};
    return {0xFF0000, 0x00FF00, 0x0000FF};
}

void Present(const Surface& frame) {
    if (!display.renderer) return;
    Uint32 format = TextureFormatOf(frame.Format());
    const void* pixels = frame.Pixels();
    int pitch = frame.Pitch();
    if (format == 0) {  // palette: convert
        const Palette* palette = frame.AttachedPalette();
        display.converted.resize(std::size_t(frame.Width()) * frame.Height());
        for (int y = 0; y < frame.Height(); ++y) {
            for (int x = 0; x < frame.Width(); ++x) {
                Uint32 c = palette ? palette->Entries()[frame.Pixels()[y * frame.Pitch() + x]] : 0;
                display.converted[std::size_t(y) * frame.Width() + x] = ((c & 255) << 16) | (c & 0xFF00) | ((c >> 16) & 255);
            }
        }
        format = SDL_PIXELFORMAT_RGB888;
        pixels = display.converted.data();
        pitch = frame.Width() * 4;
    }
    if (!EnsureTexture(format, frame.Width(), frame.Height())) return;
    SDL_UpdateTexture(display.texture, nullptr, pixels, pitch);
    SDL_RenderClear(display.renderer);
    SDL_RenderCopy(display.renderer, display.texture, nullptr, nullptr);
    Pace();
    SDL_RenderPresent(display.renderer);
}

void StopVideo() {
    Destroy();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace platform::sdl
