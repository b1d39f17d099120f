#include "platform/sdl/sdl_present.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>
#include <vector>

#include "platform/core/error.h"
#include "platform/display/scaler.h"
#include "platform/display/surface.h"

namespace platform::sdl {

namespace {

struct Presenter {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;  // null when presenting through the window surface
    SDL_Texture* texture = nullptr;
    Uint32 textureFormat = 0;
    bool vsync = false;
    Uint64 lastPresent = 0;
    int refreshRate = 60;
    Scaler scaler;
    std::vector<Uint32> converted;  // an 8-bit frame through its palette
    std::vector<Uint32> relaid;     // the frame in the window surface's layout, when it differs
    std::vector<Uint32> scaled;     // the scaled picture, when the surface is not 32-bit
};
Presenter presenter;
const char* lastKind = "";
bool alwaysRenderer = false;
char reason[256];

bool FailWithSdl(const char* what) {
    SDL_snprintf(reason, sizeof reason, "%s: %s", what, SDL_GetError());
    return Fail(reason);
}

// The SDL format that takes a surface's bytes unchanged, or 0 when they need converting.
Uint32 SdlFormatOf(const PixelFormat& format) {
    switch (format.bitsPerPixel) {
        case 32:
            return format.redMask == 0xFF0000 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_BGR888;
        case 24:
            return format.redMask == 0xFF0000 ? SDL_PIXELFORMAT_BGR24 : SDL_PIXELFORMAT_RGB24;
        case 16:
            return format.greenMask == 0x07E0 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
        default:
            return 0;
    }
}

struct FramePixels {
    const void* pixels;
    int pitch;
    Uint32 format;
};

// 8-bit frames go through their palette (0x00BBGGRR entries) into 0x00RRGGBB.
FramePixels ThroughPalette(const Surface& frame) {
    const Palette* palette = frame.AttachedPalette();
    presenter.converted.resize(std::size_t(frame.Width()) * std::size_t(frame.Height()));
    for (int y = 0; y < frame.Height(); ++y) {
        const std::uint8_t* in = frame.Pixels() + std::ptrdiff_t(y) * frame.Pitch();
        Uint32* out = presenter.converted.data() + std::size_t(y) * std::size_t(frame.Width());
        for (int x = 0; x < frame.Width(); ++x) {
            Uint32 c = palette ? palette->Entries()[in[x]] : 0;
            out[x] = ((c & 255) << 16) | (c & 0xFF00) | ((c >> 16) & 255);
        }
    }
    return {presenter.converted.data(), frame.Width() * 4, SDL_PIXELFORMAT_RGB888};
}

FramePixels PixelsOf(const Surface& frame) {
    Uint32 format = SdlFormatOf(frame.Format());
    if (format == 0) return ThroughPalette(frame);
    return {frame.Pixels(), frame.Pitch(), format};
}

// The frame in a 32-bit layout, converting only when it is not in that layout already.
bool InLayout(const Surface& frame, Uint32 layout, FramePixels* pixels) {
    *pixels = PixelsOf(frame);
    if (pixels->format == layout) return true;
    std::vector<Uint32>& into = presenter.relaid;
    into.resize(std::size_t(frame.Width()) * std::size_t(frame.Height()));
    if (SDL_ConvertPixels(frame.Width(), frame.Height(), pixels->format, pixels->pixels, pixels->pitch,
                          layout, into.data(), frame.Width() * 4) != 0) {
        return false;
    }
    *pixels = {into.data(), frame.Width() * 4, layout};
    return true;
}

// Without vertical sync, presents are paced to the display's refresh rate.
void Pace() {
    if (presenter.vsync) return;
    Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 period = frequency / Uint64(presenter.refreshRate > 0 ? presenter.refreshRate : 60);
    Uint64 now = SDL_GetPerformanceCounter();
    if (presenter.lastPresent && now - presenter.lastPresent < period) {
        SDL_Delay(Uint32((period - (now - presenter.lastPresent)) * 1000 / frequency));
    }
    presenter.lastPresent = SDL_GetPerformanceCounter();
}

// An X server without DRI2 or DRI3 gives no client direct rendering, so GL there can only be
// Mesa's software rasteriser (or worse, indirect): no need to load GL to find that out.
// Other systems, and servers with direct rendering, are asked through GL itself.
bool XServerWithoutDirectRendering(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    void* library = SDL_LoadObject("libX11.so.6");  // already loaded by SDL: only looked up
    if (!library) return false;
    using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    auto query = reinterpret_cast<QueryExtension>(SDL_LoadFunction(library, "XQueryExtension"));
    int opcode = 0, event = 0, error = 0;
    bool without = query && !query(info.info.x11.display, "DRI3", &opcode, &event, &error) &&
                   !query(info.info.x11.display, "DRI2", &opcode, &event, &error);
    SDL_UnloadObject(library);
    return without;
#else
    (void)window;
    return false;
#endif
}

// Reads the GL renderer string from a context on a small hidden window of its own, so the
// real window is never made a GL window only to learn that GL runs in software, and no
// renderer compiles its shaders for nothing. Asked once per process.
bool OnlySoftwareRendering() {
    static int answer = -1;
    if (answer >= 0) return answer == 1;
    answer = 0;
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (!probe) return false;
    if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
        using GetString = const unsigned char* (*)(unsigned int);
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* name = getString ? getString(0x1F01) : nullptr;  // GL_RENDERER
        if (name && NamesSoftwareRenderer(reinterpret_cast<const char*>(name))) answer = 1;
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(probe);
    return answer == 1;
}

bool OpenWindowSurface(SDL_Window* window) {
    // Else SDL would put the window surface on a GL texture again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(window)) return false;
    presenter.vsync = false;
    return true;
}

bool OpenRenderer(SDL_Window* window, const DisplayMode& mode) {
    presenter.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!presenter.renderer) presenter.renderer = SDL_CreateRenderer(window, -1, 0);
    if (!presenter.renderer) return false;
    SDL_RendererInfo info;
    presenter.vsync =
        SDL_GetRendererInfo(presenter.renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    SDL_RenderSetLogicalSize(presenter.renderer, mode.width, mode.height);  // black bars keep the aspect
    SDL_SetRenderDrawColor(presenter.renderer, 0, 0, 0, 255);
    return true;
}

bool EnsureTexture(Uint32 format, int width, int height) {
    if (presenter.texture && presenter.textureFormat == format) return true;
    if (presenter.texture) SDL_DestroyTexture(presenter.texture);
    presenter.texture =
        SDL_CreateTexture(presenter.renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    presenter.textureFormat = format;
    return presenter.texture != nullptr;
}

void PresentThroughRenderer(const Surface& frame) {
    FramePixels pixels = PixelsOf(frame);
    if (!EnsureTexture(pixels.format, frame.Width(), frame.Height())) return;
    SDL_UpdateTexture(presenter.texture, nullptr, pixels.pixels, pixels.pitch);
    SDL_RenderClear(presenter.renderer);
    SDL_RenderCopy(presenter.renderer, presenter.texture, nullptr, nullptr);
    Pace();
    SDL_RenderPresent(presenter.renderer);
}

// Scales into the window surface itself when it is 32-bit, else through a 32-bit picture.
void ScaleInto(SDL_Surface* surface, const FramePixels& pixels, const Surface& frame) {
    ConstPixels source{static_cast<const std::uint32_t*>(pixels.pixels), frame.Width(), frame.Height(),
                       pixels.pitch};
    if (surface->format->BytesPerPixel == 4) {
        presenter.scaler.Scale(
            source, {static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch});
        return;
    }
    presenter.scaled.resize(std::size_t(surface->w) * std::size_t(surface->h));
    presenter.scaler.Scale(source, {presenter.scaled.data(), surface->w, surface->h, surface->w * 4});
    SDL_ConvertPixels(surface->w, surface->h, SDL_PIXELFORMAT_RGB888, presenter.scaled.data(), surface->w * 4,
                      surface->format->format, surface->pixels, surface->pitch);
}

void PresentThroughSurface(const Surface& frame) {
    // Fetched every time: a resized window gets a new surface.
    SDL_Surface* surface = SDL_GetWindowSurface(presenter.window);
    if (!surface || surface->w <= 0 || surface->h <= 0) return;
    Uint32 layout =
        surface->format->BytesPerPixel == 4 ? surface->format->format : Uint32{SDL_PIXELFORMAT_RGB888};
    FramePixels pixels;
    if (!InLayout(frame, layout, &pixels)) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    ScaleInto(surface, pixels, frame);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    Pace();
    SDL_UpdateWindowSurface(presenter.window);
}

}  // namespace

bool NamesSoftwareRenderer(const char* glRenderer) {
    if (!glRenderer) return false;
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        std::size_t length = std::strlen(name);
        for (const char* at = glRenderer; *at; ++at) {
            if (SDL_strncasecmp(at, name, length) == 0) return true;
        }
    }
    return false;
}

bool OpenPresenter(SDL_Window* window, const DisplayMode& mode) {
    ClosePresenter();
    presenter.window = window;
    SDL_DisplayMode current;
    if (SDL_GetCurrentDisplayMode(0, &current) == 0 && current.refresh_rate > 0) {
        presenter.refreshRate = current.refresh_rate;
    }
    lastKind = "window surface";
    bool software = !alwaysRenderer && (XServerWithoutDirectRendering(window) || OnlySoftwareRendering());
    if (software && OpenWindowSurface(window)) return true;
    lastKind = "renderer";
    if (OpenRenderer(window, mode)) return true;
    lastKind = "window surface";
    if (OpenWindowSurface(window)) return true;  // no renderer at all: the surface may still work
    lastKind = "";
    FailWithSdl("SDL renderer");
    presenter.window = nullptr;
    return false;
}

void ClosePresenter() {
    if (presenter.texture) SDL_DestroyTexture(presenter.texture);
    if (presenter.renderer) SDL_DestroyRenderer(presenter.renderer);
    presenter.texture = nullptr;
    presenter.textureFormat = 0;
    presenter.renderer = nullptr;
    presenter.window = nullptr;
    presenter.lastPresent = 0;
}

void PresentFrame(const Surface& frame) {
    if (!presenter.window || frame.Width() <= 0 || frame.Height() <= 0) return;
    if (presenter.renderer) {
        PresentThroughRenderer(frame);
    } else {
        PresentThroughSurface(frame);
    }
}

const char* PresenterKind() { return lastKind; }

void AlwaysUseRenderer(bool always) { alwaysRenderer = always; }

}  // namespace platform::sdl
