#pragma once
// Software surfaces: pixel memory with a pitch in one pixel format, the operations a
// display back end offers on them (fills, copies, colour-keyed copies, locking, device
// contexts, palettes, the flip chain) and surface loss.
#include <cstdint>
#include <vector>

#include "platform/core/result.h"
#include "platform/display/pixel_format.h"

namespace platform {

struct DeviceContext;
using HDC = DeviceContext*;
class DirectDraw;

constexpr HResult DD_OK = 0;
constexpr HResult DDERR_SURFACELOST = static_cast<HResult>(0x887601C2u);
constexpr HResult DDERR_INVALIDRECT = static_cast<HResult>(0x88760096u);
constexpr HResult DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HResult DDERR_INVALIDMODE = static_cast<HResult>(0x88760078u);
constexpr HResult DDERR_NOEXCLUSIVEMODE = static_cast<HResult>(0x887601E1u);
constexpr HResult DDERR_NOPALETTEATTACHED = static_cast<HResult>(0x8876023Eu);
constexpr HResult DDERR_NOTLOCKED = static_cast<HResult>(0x887602A0u);
constexpr HResult DDERR_SURFACEBUSY = static_cast<HResult>(0x887601B8u);
constexpr HResult DDERR_UNSUPPORTED = static_cast<HResult>(0x80004001u);
constexpr HResult DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HResult DDERR_NOTFLIPPABLE = static_cast<HResult>(0x88760246u);
constexpr HResult DDERR_DCALREADYCREATED = static_cast<HResult>(0x8876026Cu);

constexpr std::uint32_t DDSCAPS_BACKBUFFER = 0x4;
constexpr std::uint32_t DDSCAPS_COMPLEX = 0x8;
constexpr std::uint32_t DDSCAPS_FLIP = 0x10;
constexpr std::uint32_t DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr std::uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr std::uint32_t DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr std::uint32_t DDSCAPS_TEXTURE = 0x1000;
constexpr std::uint32_t DDSCAPS_3DDEVICE = 0x2000;

constexpr std::uint32_t DDSD_CAPS = 0x1;
constexpr std::uint32_t DDSD_HEIGHT = 0x2;
constexpr std::uint32_t DDSD_WIDTH = 0x4;
constexpr std::uint32_t DDSD_PITCH = 0x8;
constexpr std::uint32_t DDSD_BACKBUFFERCOUNT = 0x20;
constexpr std::uint32_t DDSD_PIXELFORMAT = 0x1000;
constexpr std::uint32_t DDSD_LPSURFACE = 0x800;

constexpr std::uint32_t DDBLT_COLORFILL = 0x400;
constexpr std::uint32_t DDBLT_KEYSRC = 0x8000;
constexpr std::uint32_t DDBLT_WAIT = 0x1000000;
constexpr std::uint32_t DDBLTFAST_NOCOLORKEY = 0x0;
constexpr std::uint32_t DDBLTFAST_SRCCOLORKEY = 0x1;
constexpr std::uint32_t DDBLTFAST_WAIT = 0x10;
constexpr std::uint32_t DDCKEY_SRCBLT = 0x8;
constexpr std::uint32_t DDLOCK_WAIT = 0x1;
constexpr std::uint32_t DDFLIP_WAIT = 0x1;

struct Rect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;   // exclusive
    std::int32_t bottom;  // exclusive
};

struct ColorKey {
    std::uint32_t low;  // raw pixel values of the surface's format, inclusive range
    std::uint32_t high;
};

struct SurfaceCaps {
    std::uint32_t caps;
};

struct SurfaceDesc {
    std::uint32_t size;  // kSurfaceDescSize
    std::uint32_t flags;
    std::uint32_t height;
    std::uint32_t width;
    std::int32_t pitch;
    std::uint32_t backBufferCount;
    void* surface;  // first pixel, filled by Lock
    ColorKey sourceKey;
    PixelFormat pixelFormat;
    SurfaceCaps caps;
};
constexpr std::uint32_t kSurfaceDescSize = 124;  // the size callers declare for the record

struct BltFx {
    std::uint32_t size;       // kBltFxSize
    std::uint32_t fillColor;  // a raw pixel value, written unchanged
};
constexpr std::uint32_t kBltFxSize = 100;

class Palette {
  public:
    std::uint32_t AddRef() { return ++references_; }
    std::uint32_t Release();
    HResult GetEntries(std::uint32_t first, std::uint32_t count, std::uint32_t* colours) const;
    HResult SetEntries(std::uint32_t first, std::uint32_t count, const std::uint32_t* colours);
    const std::uint32_t* Entries() const { return entries_; }  // 256 colours 0x00BBGGRR

  private:
    friend class DirectDraw;
    std::uint32_t entries_[256] = {};
    std::uint32_t references_ = 1;
};

class Surface {
  public:
    // The display back end's operations.
    HResult Blt(const Rect* destination, Surface* source, const Rect* sourceRect, std::uint32_t flags,
                const BltFx* effects);
    HResult BltFast(std::int32_t x, std::int32_t y, Surface* source, const Rect* sourceRect,
                    std::uint32_t flags);
    HResult Lock(const Rect* rect, SurfaceDesc* desc, std::uint32_t flags, void* event);
    HResult Unlock(const Rect* rect);
    HResult GetDC(HDC* dc);
    HResult ReleaseDC(HDC dc);
    HResult IsLost() const;
    HResult Restore();
    HResult SetColorKey(std::uint32_t flags, const ColorKey* key);
    HResult GetColorKey(std::uint32_t flags, ColorKey* key) const;
    HResult GetPalette(Palette** palette);
    HResult SetPalette(Palette* palette);
    HResult GetAttachedSurface(const SurfaceCaps* caps, Surface** attached);
    HResult Flip(Surface* target, std::uint32_t flags);
    HResult GetSurfaceDesc(SurfaceDesc* desc) const;
    std::uint32_t AddRef();
    std::uint32_t Release();

    // Direct access for the platform's own software (rasteriser, 2D drawing, hosts).
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    std::int32_t Pitch() const { return pitch_; }
    const PixelFormat& Format() const { return format_; }
    std::uint8_t* Pixels() { return memory_.data(); }
    const std::uint8_t* Pixels() const { return memory_.data(); }
    std::uint32_t Caps() const { return caps_; }
    bool HasSourceKey() const { return hasSourceKey_; }
    ColorKey SourceKey() const { return sourceKey_; }
    const Palette* AttachedPalette() const { return palette_; }
    bool InDisplayMemory() const { return (caps_ & DDSCAPS_SYSTEMMEMORY) == 0; }
    bool Lost() const { return lost_; }
    bool Busy() const { return locked_ || dc_ != nullptr; }
    // Bumped whenever pixels may have changed outside the blits (lock, DC, restore, loss):
    // lets caches derived from the pixels (the rasteriser's spans) know when to rebuild.
    // Versions come from one process-wide counter, so a new surface never repeats an old one's.
    std::uint32_t ContentVersion() const { return contentVersion_; }
    void Touch();

  private:
    friend class DirectDraw;
    friend void LoseDisplay();
    Surface(DirectDraw* owner, std::int32_t width, std::int32_t height, const PixelFormat& format,
            std::uint32_t caps);
    ~Surface();
    void Scramble();

    DirectDraw* owner_;
    std::int32_t width_;
    std::int32_t height_;
    std::int32_t pitch_;
    PixelFormat format_;
    std::uint32_t caps_;
    std::vector<std::uint8_t> memory_;
    std::uint32_t references_ = 1;
    bool lost_ = false;
    bool locked_ = false;
    bool hasSourceKey_ = false;
    ColorKey sourceKey_{};
    Palette* palette_ = nullptr;
    Surface* backBuffer_ = nullptr;  // the flip chain's attached buffer, owned by the primary
    Surface* primary_ = nullptr;     // for a back buffer: the surface that owns it
    HDC dc_ = nullptr;
    std::uint32_t contentVersion_ = 0;
};

}  // namespace platform
