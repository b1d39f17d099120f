/*
 * Creates DirectDraw display objects and keeps every live one in a file-level list. Each object
 * can enter exclusive mode, set a display mode through the host, and create flip chains, plain
 * surfaces and palettes. It keeps the surfaces it makes in surfaces_ and deletes them when its
 * last reference goes. SetDisplayMode needs exclusive mode first, and CreateFlipChain needs a mode
 * already set. LoseDisplay, CurrentDisplayMode and LiveSurfaceCount all walk the live list.
 */
#include "platform/display/display.h"

#include <algorithm>
#include <new>

#include "platform/core/error.h"

namespace platform {

const Guid IID_IDirectDraw7 = {0x15E65EC0, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
const Guid IID_IDirect3D7 = {0xF5049E77, 0x4861, 0x11D2, {0xA4, 0x07, 0x00, 0xA0, 0xC9, 0x06, 0x29, 0xA8}};

namespace {

constexpr std::int32_t kMaxSurfaceSide = 16384;
// Every display made by DirectDrawCreateEx, in creation order, until its last Release.
std::vector<DirectDraw*> liveDisplays;
DisplayExtensions extensions{};

}  // namespace

void InstallDisplayExtensions(const DisplayExtensions& installed) { extensions = installed; }

const DisplayExtensions& InstalledDisplayExtensions() { return extensions; }

HResult DirectDrawCreateEx(const Guid* device, void** object, const Guid& iid, void*) {
    if (!object) return DDERR_INVALIDPARAMS;
    *object = nullptr;
    // *object is already null here, so every failure from this point leaves it null; only the
    // default display (device null) and the IDirectDraw7 interface are served.
    if (device || !(iid == IID_IDirectDraw7)) return E_NOINTERFACE;
    auto* display = new (std::nothrow) DirectDraw;
    if (!display) return DDERR_OUTOFMEMORY;
    liveDisplays.push_back(display);
    SetDisplayLossHandler(LoseDisplay);
    *object = display;
    return DD_OK;
}

std::uint32_t DirectDraw::Release() {
    std::uint32_t left = --references_;
    if (left > 0) return left;
    // Surfaces die with their display object.
    while (!surfaces_.empty()) {
        // Popped from the back, so a flip chain's back buffer, pushed after its primary, is
        // reached before the primary; back buffers are skipped, and every other surface is
        // unlinked and deleted.
        Surface* surface = surfaces_.back();
        surfaces_.pop_back();
        surface->owner_ = nullptr;
        if (surface->primary_) continue;  // freed with its primary
        surface->backBuffer_ = nullptr;
        delete surface;
    }
    if (modeSet_) CurrentHost().restoreDisplayMode();
    liveDisplays.erase(std::find(liveDisplays.begin(), liveDisplays.end(), this));
    delete this;
    return 0;
}

HResult DirectDraw::SetCooperativeLevel(HWND window, std::uint32_t flags) {
    if (flags & DDSCL_EXCLUSIVE) {
        // Exclusive needs both a window and DDSCL_FULLSCREEN; a refusal leaves exclusive_ as it
        // was.
        if (!window || !(flags & DDSCL_FULLSCREEN)) return DDERR_INVALIDPARAMS;
        exclusive_ = true;
        return DD_OK;
    }
    // Any flags without DDSCL_EXCLUSIVE leave exclusive mode and, if this object set a mode, have
    // the host restore the previous one.
    exclusive_ = false;
    if (modeSet_) CurrentHost().restoreDisplayMode();
    modeSet_ = false;
    return DD_OK;
}

HResult DirectDraw::SetDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                                   std::uint32_t, std::uint32_t) {
    if (!exclusive_) return DDERR_NOEXCLUSIVEMODE;
    if (width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
        return DDERR_INVALIDMODE;
    DisplayMode mode{std::int32_t(width), std::int32_t(height), std::int32_t(bitsPerPixel)};
    // On a refusal, mode_ and modeSet_ keep the previous mode.
    if (!CurrentHost().setDisplayMode(mode)) return DDERR_INVALIDMODE;
    mode_ = mode;
    modeSet_ = true;
    return DD_OK;
}

PixelFormat DirectDraw::DisplayPixelFormat(std::uint32_t bitsPerPixel) const {
    if (bitsPerPixel <= 8) return IndexedFormat();
    DisplayFormat masks = CurrentHost().displayFormat(std::int32_t(bitsPerPixel));
    // A 15-bit mode keeps the host's 15-bit masks but stores 16 bits per pixel, which
    // CreateSurface's depth check accepts.
    std::uint32_t storage = bitsPerPixel == 15 ? 16 : bitsPerPixel;
    return RgbFormat(storage, masks.redMask, masks.greenMask, masks.blueMask);
}

HResult DirectDraw::CreateFlipChain(const SurfaceDesc& desc, Surface** surface) {
    // A set mode is needed, not just exclusive mode, because the chain's size and format come from
    // mode_.
    if (!modeSet_) return DDERR_NOEXCLUSIVEMODE;
    if (!(desc.flags & DDSD_BACKBUFFERCOUNT) || desc.backBufferCount != 1) return DDERR_INVALIDPARAMS;
    PixelFormat format = DisplayPixelFormat(std::uint32_t(mode_.bitsPerPixel));
    // Neither surface of the chain keeps the system-memory cap; the back buffer also trades the
    // primary cap for DDSCAPS_BACKBUFFER.
    std::uint32_t caps = desc.caps.caps & ~DDSCAPS_SYSTEMMEMORY;
    auto* primary = new (std::nothrow) Surface(this, mode_.width, mode_.height, format, caps);
    auto* back = new (std::nothrow) Surface(this, mode_.width, mode_.height, format,
                                            (caps & ~DDSCAPS_PRIMARYSURFACE) | DDSCAPS_BACKBUFFER);
    if (!primary || !back) {
        delete primary;
        delete back;
        return DDERR_OUTOFMEMORY;
    }
    primary->backBuffer_ = back;
    back->primary_ = primary;
    surfaces_.push_back(primary);
    surfaces_.push_back(back);
    *surface = primary;
    return DD_OK;
}

HResult DirectDraw::CreateSurface(SurfaceDesc* desc, Surface** surface, void*) {
    if (!desc || !surface || desc->size != kSurfaceDescSize || !(desc->flags & DDSD_CAPS))
        return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    // A primary request goes to the flip chain, which takes its size and format from the mode, not
    // from desc.
    if (desc->caps.caps & DDSCAPS_PRIMARYSURFACE) return CreateFlipChain(*desc, surface);
    if ((desc->flags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
    if (desc->width == 0 || desc->height == 0 || desc->width > kMaxSurfaceSide ||
        desc->height > kMaxSurfaceSide) {
        return DDERR_INVALIDPARAMS;
    }
    // Without DDSD_PIXELFORMAT a surface takes the current mode's format, or the host's 32-bit
    // format when no mode is set.
    PixelFormat format = (desc->flags & DDSD_PIXELFORMAT)
                             ? desc->pixelFormat
                             : DisplayPixelFormat(modeSet_ ? std::uint32_t(mode_.bitsPerPixel) : 32);
    if (format.bitsPerPixel != 8 && format.bitsPerPixel != 16 && format.bitsPerPixel != 24 &&
        format.bitsPerPixel != 32) {
        return DDERR_INVALIDPARAMS;
    }
    Surface* made = nullptr;
    // A plain new, so that a bad_alloc from the allocation or from Surface's constructor becomes
    // DDERR_OUTOFMEMORY.
    try {
        made =
            new Surface(this, std::int32_t(desc->width), std::int32_t(desc->height), format, desc->caps.caps);
    } catch (const std::bad_alloc&) {
        return DDERR_OUTOFMEMORY;
    }
    surfaces_.push_back(made);
    *surface = made;
    return DD_OK;
}

HResult DirectDraw::CreatePalette(std::uint32_t, const std::uint32_t* colours, Palette** palette, void*) {
    if (!palette) return DDERR_INVALIDPARAMS;
    *palette = new (std::nothrow) Palette;
    if (!*palette) return DDERR_OUTOFMEMORY;
    // With colours given, 256 entries from index 0 are read, so the array must hold 256; without
    // colours, SetEntries is not called.
    if (colours) (*palette)->SetEntries(0, 256, colours);
    return DD_OK;
}

HResult DirectDraw::RestoreAllSurfaces() {
    for (Surface* surface : surfaces_) surface->Restore();
    return DD_OK;
}

HResult DirectDraw::QueryInterface(const Guid& iid, void** object) {
    if (!object) return DDERR_INVALIDPARAMS;
    *object = nullptr;
    if (iid == IID_IDirectDraw7) {
        // The interface handed out is this object, so the caller owns one more reference to
        // Release.
        AddRef();
        *object = this;
        return DD_OK;
    }
    // Offered only once an installed table has createDirect3D; that hook sets object and gives the
    // result.
    if (iid == IID_IDirect3D7 && extensions.createDirect3D) return extensions.createDirect3D(this, object);
    return E_NOINTERFACE;
}

void DirectDraw::Forget(Surface* surface) {
    auto it = std::find(surfaces_.begin(), surfaces_.end(), surface);
    if (it != surfaces_.end()) surfaces_.erase(it);
}

void LoseDisplay() {
    for (DirectDraw* display : liveDisplays) {
        // Only exclusive_ is cleared; modeSet_ and mode_ stay, so CurrentDisplayMode still reports
        // the lost display's mode.
        display->exclusive_ = false;
        for (Surface* surface : display->surfaces_) {
            if (surface->InDisplayMemory()) surface->Scramble();
        }
    }
}

DisplayMode CurrentDisplayMode() {
    for (DirectDraw* display : liveDisplays) {
        // The first live display in creation order that has a mode set wins.
        if (display->modeSet_) return display->mode_;
    }
    return {0, 0, 32};
}

int LiveSurfaceCount() {
    int count = 0;
    for (DirectDraw* display : liveDisplays) count += static_cast<int>(display->Surfaces().size());
    return count;
}

}  // namespace platform
