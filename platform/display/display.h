#pragma once
// The display object: exclusive full-screen modes, surface creation and surface loss.
#include <cstdint>
#include <vector>

#include "platform/core/guid.h"
#include "platform/display/surface.h"
#include "platform/host/host.h"
#include "platform/window/window.h"

namespace platform {

constexpr std::uint32_t DDSCL_NORMAL = 0x8;
constexpr std::uint32_t DDSCL_EXCLUSIVE = 0x10;
constexpr std::uint32_t DDSCL_FULLSCREEN = 0x1;

extern const Guid IID_IDirectDraw7;
extern const Guid IID_IDirect3D7;

class DirectDraw {
  public:
    HResult SetCooperativeLevel(HWND window, std::uint32_t flags);
    HResult SetDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                           std::uint32_t refreshRate, std::uint32_t flags);
    HResult CreateSurface(SurfaceDesc* desc, Surface** surface, void* outer);
    HResult CreatePalette(std::uint32_t flags, const std::uint32_t* colours, Palette** palette, void* outer);
    HResult RestoreAllSurfaces();
    HResult QueryInterface(const Guid& iid, void** object);
    std::uint32_t AddRef() { return ++references_; }
    std::uint32_t Release();

    // For the platform's own parts.
    bool Exclusive() const { return exclusive_; }
    const DisplayMode& Mode() const { return mode_; }
    const std::vector<Surface*>& Surfaces() const { return surfaces_; }

  private:
    friend HResult DirectDrawCreateEx(const Guid*, void**, const Guid&, void*);
    friend class Surface;
    friend void LoseDisplay();
    friend DisplayMode CurrentDisplayMode();
    DirectDraw() = default;
    ~DirectDraw() = default;
    PixelFormat DisplayPixelFormat(std::uint32_t bitsPerPixel) const;
    HResult CreateFlipChain(const SurfaceDesc& desc, Surface** surface);
    void Forget(Surface* surface);

    std::uint32_t references_ = 1;
    bool exclusive_ = false;
    bool modeSet_ = false;
    DisplayMode mode_{};
    std::vector<Surface*> surfaces_;
};

// What the rooms above the display add to it: the Direct3D object (the rasteriser's room) and
// device contexts on surfaces (GDI). The module table installs them when it hands out
// "DDRAW.DLL"; until then the display offers neither.
struct DisplayExtensions {
    HResult (*createDirect3D)(DirectDraw* display, void** object);
    HDC (*createSurfaceDC)(Surface* surface);
    void (*deleteSurfaceDC)(HDC dc);
};
void InstallDisplayExtensions(const DisplayExtensions& extensions);
const DisplayExtensions& InstalledDisplayExtensions();

// The entry point of "DDRAW.DLL". device must be null (the default display).
HResult DirectDrawCreateEx(const Guid* device, void** object, const Guid& iid, void* outer);

// The display is taken away: every display-memory surface loses its contents and reports
// lost until restored, and exclusive mode ends. System-memory surfaces keep theirs.
void LoseDisplay();

// The exclusive mode in force, or the desktop's (32 bits per pixel, size 0) when there is none.
DisplayMode CurrentDisplayMode();

// For tests: surfaces alive in all display objects.
int LiveSurfaceCount();

}  // namespace platform
