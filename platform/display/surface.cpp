/*
 * Implements software surfaces and their palettes. Every surface operation checks loss, then busy
 * state (locked or holding a DC), then rectangles, before it touches pixels, and calls Touch
 * afterwards so ContentVersion moves. Blits go through CopyRect for same-size copies, optionally
 * source-keyed through CopyKeyedRow, or through StretchRect for unkeyed nearest-neighbour scaling.
 * Surfaces and palettes are reference counted. A primary holds its back buffer in backBuffer_, so
 * Flip, Restore and SetPalette pass on to it, and the destructor releases it.
 */
#include "platform/display/surface.h"

#include <algorithm>
#include <cstring>

#include "platform/display/display.h"
#include "platform/display/surface_rows.h"
#include "platform/host/host.h"

namespace platform {

namespace {

constexpr std::uint8_t kLostByte = 0xCD;  // what a lost surface's memory holds: visibly garbage
// One counter shared by all surfaces; Touch pre-increments it, so the first version handed out is
// 1.
std::uint32_t versions = 0;

// Accepts only non-empty rectangles lying wholly inside the surface; right and bottom may equal
// the size because they are exclusive. On 640x480, {0,0,640,480} passes, while {0,0,0,10} (empty)
// and {10,0,5,10} (inverted) fail.
bool Within(const Rect& r, std::int32_t width, std::int32_t height) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width &&
           r.bottom <= height;
}

Rect WholeOf(const Surface& s) { return {0, 0, s.Width(), s.Height()}; }

// Copies a rectangle row by row; keyed: pixels whose significant bits fall in [low, high] are skipped.
void CopyRect(Surface& to, std::int32_t x, std::int32_t y, const Surface& from, const Rect& r,
              const ColorKey* key) {
    // Taken from the destination alone: both callers have already rejected sources with a
    // different bit depth.
    const std::uint32_t bpp = BytesPerPixel(to.Format());
    const std::int32_t w = r.right - r.left;
    for (std::int32_t row = 0; row < r.bottom - r.top; ++row) {
        // Each side steps by its own pitch, since pitches follow each surface's width; size_t
        // keeps the offsets out of 32-bit overflow.
        std::uint8_t* d = to.Pixels() + std::size_t(y + row) * to.Pitch() + std::size_t(x) * bpp;
        const std::uint8_t* s =
            from.Pixels() + std::size_t(r.top + row) * from.Pitch() + std::size_t(r.left) * bpp;
        if (!key) {
            std::memcpy(d, s, std::size_t(w) * bpp);
            continue;
        }
        const std::uint32_t mask = SignificantBits(from.Format());
        // The key bounds are reduced to the format's significant bits and turned into low plus
        // span, so CopyKeyedRow needs one unsigned compare per pixel; low equal to high gives span
        // 0, the single-value path.
        const std::uint32_t low = key->low & mask, span = (key->high & mask) - low;
        CopyKeyedRow(d, s, w, bpp, mask, low, span);
    }
}

void Fill(Surface& s, const Rect& r, std::uint32_t value) {
    const std::uint32_t bpp = BytesPerPixel(s.Format());
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
        std::uint8_t* row = s.Pixels() + std::size_t(y) * s.Pitch() + std::size_t(r.left) * bpp;
        // 32-bit rows are filled as words; other sizes, such as 24-bit, go one pixel at a time
        // through WritePixel.
        if (bpp == 4)
            std::fill_n(reinterpret_cast<std::uint32_t*>(row), r.right - r.left, value);
        else
            for (std::int32_t x = 0; x < r.right - r.left; ++x) WritePixel(row + x * bpp, bpp, value);
    }
}

// Nearest-neighbour scaling for blits between rectangles of different sizes.
void StretchRect(Surface& to, const Rect& d, const Surface& from, const Rect& r) {
    const std::uint32_t bpp = BytesPerPixel(to.Format());
    // 64-bit, so products such as (2 * y + 1) * sh cannot overflow.
    const std::int64_t dw = d.right - d.left, dh = d.bottom - d.top, sw = r.right - r.left,
                       sh = r.bottom - r.top;
    for (std::int64_t y = 0; y < dh; ++y) {
        // Samples the source row under the centre of each destination row, floor((y + 0.5) * sh /
        // dh). Shrinking 4 rows to 2 picks rows 1 and 3; growing 2 rows to 4 picks 0, 0, 1, 1. The
        // result stays below sh, so reads never leave the source rectangle.
        std::int64_t sy = r.top + (2 * y + 1) * sh / (2 * dh);
        for (std::int64_t x = 0; x < dw; ++x) {
            std::int64_t sx = r.left + (2 * x + 1) * sw / (2 * dw);
            std::uint32_t v = ReadPixel(from.Pixels() + sy * from.Pitch() + sx * bpp, bpp);
            WritePixel(to.Pixels() + (d.top + y) * to.Pitch() + (d.left + x) * bpp, bpp, v);
        }
    }
}

}  // namespace

std::uint32_t Palette::Release() {
    // At zero the palette deletes itself; the caller's pointer must not be used afterwards.
    std::uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
}

HResult Palette::GetEntries(std::uint32_t first, std::uint32_t count, std::uint32_t* colours) const {
    // Written as count > 256 - first so first + count cannot wrap. For first 250, count 6 passes
    // and count 7 fails; first 256 is allowed only with count 0.
    if (first > 256 || count > 256 - first || !colours) return DDERR_INVALIDPARAMS;
    std::copy_n(entries_ + first, count, colours);
    return DD_OK;
}

HResult Palette::SetEntries(std::uint32_t first, std::uint32_t count, const std::uint32_t* colours) {
    if (first > 256 || count > 256 - first || !colours) return DDERR_INVALIDPARAMS;
    std::copy_n(colours, count, entries_ + first);
    return DD_OK;
}

Surface::Surface(DirectDraw* owner, std::int32_t width, std::int32_t height, const PixelFormat& format,
                 std::uint32_t caps)
    : owner_(owner), width_(width), height_(height), format_(format), caps_(caps) {
    // Rows start on 16-byte boundaries, so the pitch often exceeds width times pixel size.
    pitch_ = static_cast<std::int32_t>((std::size_t(width) * BytesPerPixel(format) + 15) / 16 * 16);
    // New surfaces start zero-filled; the padding past each row's pixels is allocated too.
    memory_.assign(std::size_t(pitch_) * height, 0);
    Touch();
}

void Surface::Touch() { contentVersion_ = ++versions; }

Surface::~Surface() {
    // Drops the reference SetPalette took. The back buffer's link to this primary is cleared
    // before it is released, so it no longer points at the dying surface.
    if (palette_) palette_->Release();
    if (backBuffer_) {
        backBuffer_->primary_ = nullptr;
        backBuffer_->Release();
    }
}

void Surface::Scramble() {
    // Until Restore, every operation that checks lost_ fails with DDERR_SURFACELOST.
    std::fill(memory_.begin(), memory_.end(), kLostByte);
    lost_ = true;
    Touch();
}

HResult Surface::Blt(const Rect* destination, Surface* source, const Rect* sourceRect, std::uint32_t flags,
                     const BltFx* effects) {
    if (lost_) return DDERR_SURFACELOST;
    if (Busy()) return DDERR_SURFACEBUSY;
    Rect d = destination ? *destination : WholeOf(*this);
    if (!Within(d, width_, height_)) return DDERR_INVALIDRECT;
    // A colour fill ignores source and sourceRect and writes effects->fillColor as a raw pixel
    // value.
    if (flags & DDBLT_COLORFILL) {
        if (!effects) return DDERR_INVALIDPARAMS;
        Fill(*this, d, effects->fillColor);
        Touch();
        return DD_OK;
    }
    if (!source) return DDERR_INVALIDPARAMS;
    if (source->lost_) return DDERR_SURFACELOST;
    Rect r = sourceRect ? *sourceRect : WholeOf(*source);
    if (!Within(r, source->width_, source->height_)) return DDERR_INVALIDRECT;
    // Only bit depths are compared, not channel masks: pixels are copied as raw values.
    if (source->format_.bitsPerPixel != format_.bitsPerPixel) return DDERR_UNSUPPORTED;
    bool sameSize = d.right - d.left == r.right - r.left && d.bottom - d.top == r.bottom - r.top;
    // The key applies only when the caller asks for it and the source has one; otherwise the copy
    // is plain.
    const ColorKey* key = (flags & DDBLT_KEYSRC) && source->hasSourceKey_ ? &source->sourceKey_ : nullptr;
    // Keyed copies must be the same size; a keyed stretch is refused.
    if (sameSize)
        CopyRect(*this, d.left, d.top, *source, r, key);
    else if (!key)
        StretchRect(*this, d, *source, r);
    else
        return DDERR_UNSUPPORTED;
    Touch();
    return DD_OK;
}

// Unlike Blt, rejects a busy source as well and checks for a null source first.
HResult Surface::BltFast(std::int32_t x, std::int32_t y, Surface* source, const Rect* sourceRect,
                         std::uint32_t flags) {
    if (!source) return DDERR_INVALIDPARAMS;
    if (lost_ || source->lost_) return DDERR_SURFACELOST;
    if (Busy() || source->Busy()) return DDERR_SURFACEBUSY;
    Rect r = sourceRect ? *sourceRect : WholeOf(*source);
    if (!Within(r, source->width_, source->height_)) return DDERR_INVALIDRECT;
    // A destination partly off the surface is an error, never a partial copy.
    Rect d{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
    if (!Within(d, width_, height_)) return DDERR_INVALIDRECT;
    if (source->format_.bitsPerPixel != format_.bitsPerPixel) return DDERR_UNSUPPORTED;
    const ColorKey* key =
        (flags & DDBLTFAST_SRCCOLORKEY) && source->hasSourceKey_ ? &source->sourceKey_ : nullptr;
    CopyRect(*this, x, y, *source, r, key);
    Touch();
    return DD_OK;
}

HResult Surface::Lock(const Rect* rect, SurfaceDesc* desc, std::uint32_t, void*) {
    // The flags and event arguments are ignored; the record must declare exactly kSurfaceDescSize.
    if (!desc || desc->size != kSurfaceDescSize) return DDERR_INVALIDPARAMS;
    if (lost_) return DDERR_SURFACELOST;
    if (Busy()) return DDERR_SURFACEBUSY;
    Rect r = rect ? *rect : WholeOf(*this);
    if (!Within(r, width_, height_)) return DDERR_INVALIDRECT;
    // Fills the whole record, then points surface at the rectangle's first pixel. The pitch stays
    // the full surface pitch, so callers step rows by desc->pitch.
    GetSurfaceDesc(desc);
    desc->surface =
        memory_.data() + std::size_t(r.top) * pitch_ + std::size_t(r.left) * BytesPerPixel(format_);
    // Makes Busy true, so blits, flips and GetDC fail until Unlock.
    locked_ = true;
    // Touched on lock as well as unlock, since the caller can write through the returned pointer
    // at any time in between.
    Touch();
    return DD_OK;
}

HResult Surface::Unlock(const Rect*) {
    // The rectangle is ignored: a surface has a single lock state.
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    Touch();
    return DD_OK;
}

HResult Surface::GetDC(HDC* dc) {
    if (!dc) return DDERR_INVALIDPARAMS;
    if (lost_) return DDERR_SURFACELOST;
    // Only one DC per surface at a time; it also makes the surface Busy until ReleaseDC.
    if (dc_) return DDERR_DCALREADYCREATED;
    if (locked_) return DDERR_SURFACEBUSY;
    auto create = InstalledDisplayExtensions().createSurfaceDC;
    if (!create) return DDERR_UNSUPPORTED;  // no GDI on this display
    dc_ = create(this);
    if (!dc_) return DDERR_OUTOFMEMORY;
    *dc = dc_;
    Touch();
    return DD_OK;
}

HResult Surface::ReleaseDC(HDC dc) {
    // Only the DC this surface handed out is accepted; it is freed through the same extension
    // table that created it.
    if (!dc_ || dc != dc_) return DDERR_INVALIDPARAMS;
    InstalledDisplayExtensions().deleteSurfaceDC(dc_);
    dc_ = nullptr;
    Touch();
    return DD_OK;
}

HResult Surface::IsLost() const { return lost_ ? DDERR_SURFACELOST : DD_OK; }

HResult Surface::Restore() {
    if (!lost_) return DD_OK;
    // The memory comes back, its contents do not.
    std::fill(memory_.begin(), memory_.end(), 0);
    lost_ = false;
    Touch();
    // The back buffer is restored along with the primary, and is also cleared to zeros.
    if (backBuffer_) backBuffer_->Restore();
    return DD_OK;
}

HResult Surface::SetColorKey(std::uint32_t flags, const ColorKey* key) {
    // Only source keys are supported; a null key removes the current one.
    if (!(flags & DDCKEY_SRCBLT)) return DDERR_UNSUPPORTED;
    hasSourceKey_ = key != nullptr;
    if (key) sourceKey_ = *key;
    Touch();
    return DD_OK;
}

HResult Surface::GetColorKey(std::uint32_t flags, ColorKey* key) const {
    if (!(flags & DDCKEY_SRCBLT) || !key) return DDERR_INVALIDPARAMS;
    if (!hasSourceKey_) return static_cast<HResult>(0x88760098u);  // no colour key
    *key = sourceKey_;
    return DD_OK;
}

HResult Surface::GetPalette(Palette** palette) {
    if (!palette) return DDERR_INVALIDPARAMS;
    *palette = palette_;
    if (!palette_) return DDERR_NOPALETTEATTACHED;
    palette_->AddRef();
    return DD_OK;
}

HResult Surface::SetPalette(Palette* palette) {
    // AddRef comes before Release, so setting the palette already attached cannot drop its count
    // to zero in between.
    if (palette) palette->AddRef();
    if (palette_) palette_->Release();
    palette_ = palette;
    if (backBuffer_) backBuffer_->SetPalette(palette);
    return DD_OK;
}

HResult Surface::GetAttachedSurface(const SurfaceCaps* caps, Surface** attached) {
    if (!caps || !attached) return DDERR_INVALIDPARAMS;
    // Only the back buffer can be found, and only when the caps ask for DDSCAPS_BACKBUFFER; on
    // success the caller owns a new reference.
    if (!backBuffer_ || !(caps->caps & DDSCAPS_BACKBUFFER))
        return static_cast<HResult>(0x887600FFu);  // not found
    backBuffer_->AddRef();
    *attached = backBuffer_;
    return DD_OK;
}

HResult Surface::Flip(Surface*, std::uint32_t) {
    // The target and flags are ignored; a flip always swaps with the attached back buffer.
    if (!backBuffer_) return DDERR_NOTFLIPPABLE;
    if (lost_ || backBuffer_->lost_) return DDERR_SURFACELOST;
    if (Busy() || backBuffer_->Busy()) return DDERR_SURFACEBUSY;
    // Front and back swap memory: the back buffer then holds the frame shown before.
    memory_.swap(backBuffer_->memory_);
    Touch();
    backBuffer_->Touch();
    // Presented only after both versions have moved.
    CurrentHost().present(*this);
    return DD_OK;
}

HResult Surface::GetSurfaceDesc(SurfaceDesc* desc) const {
    if (!desc) return DDERR_INVALIDPARAMS;
    *desc = SurfaceDesc{};
    desc->size = kSurfaceDescSize;
    desc->flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->width = static_cast<std::uint32_t>(width_);
    desc->height = static_cast<std::uint32_t>(height_);
    desc->pitch = pitch_;
    desc->pixelFormat = format_;
    desc->caps.caps = caps_;
    desc->sourceKey = sourceKey_;
    return DD_OK;
}

std::uint32_t Surface::AddRef() { return ++references_; }

std::uint32_t Surface::Release() {
    std::uint32_t left = --references_;
    // On the last reference, any DC still open is deleted and the owner is told to forget this
    // surface before it is freed.
    if (left > 0) return left;
    if (dc_) {
        InstalledDisplayExtensions().deleteSurfaceDC(dc_);
        dc_ = nullptr;
    }
    if (owner_) owner_->Forget(this);
    delete this;
    return 0;
}

}  // namespace platform
