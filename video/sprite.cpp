/*
 * Keeps sprites as records in SpriteRegistry, each backed either by a display surface or, at depth
 * -2, by a heap block of 8-bit indices. Creating or catching a sprite allocates a record, makes
 * its storage with MakeSurface and fills it; a failure hands the record back with Abandon. Display
 * blits the clipped part of a sprite to the back buffer. One surface sprite at a time can be the
 * drawing output, held through a device context or a lock. On deactivation SaveSprite copies
 * surfaces into heap backups, and RestoreSprite writes them back.
 */
#include "video/sprite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/event_pump.h"
#include "runtime/runtime_heaps.h"
#include "video/screen.h"
#include "video/sprite_picture.h"
#include "video/sprite_pixel_copy.h"

using namespace platform;

namespace {

// The colour key given to new surface sprites; TransparentSpriteColor with DynamicNumber changes
// it.
ColorKey defaultKey{0, 0};

// The one sprite that is the drawing output, and how it is held.
struct OutputState {
    Surface* surface;
    HDC dc;
    bool locked;
    // The record SpriteOutput hands out; its end, reacquire and lock callbacks work on the fields
    // above.
    DrawingOutput record;
};
OutputState output;

Surface* SurfaceOf(const SpriteRecord* s) { return static_cast<Surface*>(s->surface); }
bool IsMemorySprite(const SpriteRecord* s) { return s->depth == -2; }

// DynamicNumber sprites are named by their record address, and others by their surface pointer.
SpriteHandle HandleOf(ObjectNumber number, SpriteRecord* record) {
    return number == DynamicNumber ? reinterpret_cast<SpriteHandle>(record)
                                   : reinterpret_cast<SpriteHandle>(record->surface);
}

SpriteHandle Abandon(ObjectNumber number, SpriteRecord* record) {
    AbandonObject(SpriteRegistry, number, record);
    return 0;
}

bool MakeSurface(SpriteRecord* r, std::int32_t w, std::int32_t h, std::int32_t depth, std::uint16_t flags) {
    *r = SpriteRecord{nullptr,
                      std::int16_t(w),
                      std::int16_t(h),
                      std::int16_t(depth),
                      flags,
                      nullptr,
                      std::int16_t(w),
                      std::int16_t(h),
                      0,
                      0};
    // The record is filled before these checks, so a refused size still leaves sizes set and no
    // surface for Abandon. Sides must fit the 16-bit fields, at most 32767.
    if (w <= 0 || h <= 0 || w > INT16_MAX || h > INT16_MAX) return false;
    if (flags == kSpriteMemory) {
        // Memory sprites hold one byte a pixel, so their block is width * height bytes: 64 by 32
        // gives 2048.
        if (depth != 0 && depth != 8 && depth != -2) return false;
        r->surface = HeapAlloc(MainHeap, std::size_t(w) * h, true);
        r->depth = -2;
        return r->surface != nullptr;
    }
    // A depth other than 0 or the screen's needs both depths at 16 bits or more: on a 16-bit
    // screen, 32 is accepted and 8 refused.
    if (depth != 0 && depth != ScreenDepth && (depth < 16 || ScreenDepth < 16)) return false;
    if (!ScreenDirectDraw) return false;
    SurfaceDesc desc{};
    desc.size = kSurfaceDescSize;
    desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.width = std::uint32_t(w);
    desc.height = std::uint32_t(h);
    desc.caps.caps =
        flags == kSpriteSystemMemory ? DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY : DDSCAPS_OFFSCREENPLAIN;
    if (flags & kSpriteTexture) desc.caps.caps = DDSCAPS_TEXTURE;
    if (flags & kSpriteAlpha) {
        desc.flags |= DDSD_PIXELFORMAT;
        desc.pixelFormat = ArgbFormat();
    }
    Surface* surface = nullptr;
    // The result code is not checked; a null surface pointer is what reports failure.
    ScreenDirectDraw->CreateSurface(&desc, &surface, nullptr);
    r->surface = surface;
    return surface != nullptr;
}

HResult Display(ObjectNumber number, std::int32_t x, std::int32_t y, std::uint32_t flags) {
    SpriteRecord* s = FindSprite(number);
    // Missing sprites, memory sprites and a background screen draw nothing and still answer DD_OK.
    if (!s || !ScreenActive || IsMemorySprite(s) || !ScreenBackBuffer) return DD_OK;
    std::int32_t w = s->width, h = s->height;
    // On a 640-wide screen, a 100-wide sprite at x 600 is cut to 40. At x -30, its source starts
    // 30 pixels in, and 70 pixels are drawn at x 0.
    if (x >= ScreenWidth || y >= ScreenHeight || x <= -w || y <= -h) return DD_OK;
    if (x + w > ScreenWidth) w = ScreenWidth - x;
    if (y + h > ScreenHeight) h = ScreenHeight - y;
    std::int32_t sx = 0, sy = 0;
    if (x < 0) sx = -x, x = 0;
    if (y < 0) sy = -y, y = 0;
    // The source rectangle is offset by the clip origin that ClipSprite set.
    Rect source{s->clipX + sx, s->clipY + sy, s->clipX + w, s->clipY + h};
    return ScreenBackBuffer->BltFast(x, y, SurfaceOf(s), &source, flags);
}

void EndOutput() {
    if (!output.dc && !output.locked) return;
    if (output.locked)
        output.surface->Unlock(nullptr);
    else
        output.surface->ReleaseDC(output.dc);
    output = OutputState{};
}

HDC ReacquireOutputDC() {
    // A held DC is returned as it is. A locked surface is unlocked and a fresh DC taken, which
    // stays null if GetDC fails.
    if (!output.locked) return output.dc;
    output.surface->Unlock(nullptr);
    output.locked = false;
    output.dc = nullptr;
    output.surface->GetDC(&output.dc);
    return output.dc;
}

std::uint8_t* LockOutputPixels(std::int32_t* pitch) {
    if (!output.surface) return nullptr;
    // The DC is given up before the lock. On failure null is returned and pitch is left unwritten.
    if (!output.locked) {
        output.surface->ReleaseDC(output.dc);
        output.dc = nullptr;
    }
    output.locked = true;
    SurfaceDesc desc{};
    desc.size = kSurfaceDescSize;
    if (output.surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return nullptr;
    *pitch = desc.pitch;
    return static_cast<std::uint8_t*>(desc.surface);
}

// A memory sprite holds its 8-bit indices top row first, without row padding.
void CopyIndexRows(const SpritePicture& source, std::uint8_t* block) {
    for (std::int32_t row = 0; row < source.height; ++row) {
        // Bottom-up pictures are flipped: with height 3, source row 0 lands in row 2.
        std::int32_t target = source.bottomUp ? source.height - 1 - row : row;
        std::memcpy(block + std::size_t(target) * source.width,
                    source.pixels + std::size_t(row) * source.stride, std::size_t(source.width));
    }
}

bool FillSurface(SpriteRecord* record, const SpritePicture& source, std::uint16_t flags) {
    Surface* surface = SurfaceOf(record);
    SurfaceDesc desc{};
    desc.size = kSurfaceDescSize;
    if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return false;
    std::int32_t copied = CopySpritePixels(source, desc.surface, desc.pitch, flags);
    surface->Unlock(nullptr);
    // Sprites without alpha get the default colour key for transparent display.
    if (!(flags & kSpriteAlpha)) surface->SetColorKey(DDCKEY_SRCBLT, &defaultKey);
    return copied != 0;
}

// The picture is read before a record is taken, so a picture that can't be read leaves a
// sprite already stored under the number as it was.
SpriteHandle Catch(ObjectNumber number, SpritePicture source, std::uint16_t flags) {
    if (!source) return 0;
    if (!SpriteRegistry) {
        FreeSpritePicture(source);
        return 0;
    }
    auto* record = static_cast<SpriteRecord*>(AllocateObject(SpriteRegistry, number));
    // MakeSurface runs only when a record was had, with the picture's own depth.
    bool made = record && MakeSurface(record, source.width, source.height, source.bitsPerPixel, flags);
    if (made && IsMemorySprite(record))
        CopyIndexRows(source, static_cast<std::uint8_t*>(record->surface));
    else if (made && !FillSurface(record, source, flags)) {
        SurfaceOf(record)->Release();
        made = false;
    }
    // The picture is freed on every path, once it has been copied or refused.
    FreeSpritePicture(source);
    if (!record) return 0;
    return made ? HandleOf(number, record) : Abandon(number, record);
}

bool SaveSprite(ObjectNumber, void* record, void*) {
    auto* s = static_cast<SpriteRecord*>(record);
    // A sprite that already has a backup, or lives in heap memory, needs none; true keeps the
    // enumeration going.
    if (s->backup || IsMemorySprite(s)) return true;
    SurfaceDesc desc{};
    desc.size = kSurfaceDescSize;
    desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.width = std::uint32_t(s->fullWidth);
    desc.height = std::uint32_t(s->fullHeight);
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    desc.flags |= DDSD_PIXELFORMAT;
    desc.pixelFormat = SurfaceOf(s)->Format();
    Surface* copy = nullptr;
    // The copy is a system-memory surface of the same format, so its pixels can be read through a
    // lock.
    if (ScreenDirectDraw->CreateSurface(&desc, &copy, nullptr) != DD_OK) return true;
    if (copy->Blt(nullptr, SurfaceOf(s), nullptr, DDBLT_WAIT, nullptr) == DD_OK) {
        SurfaceDesc locked{};
        locked.size = kSurfaceDescSize;
        if (copy->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr) == DD_OK) {
            std::size_t bytes = std::size_t(locked.pitch) * locked.height;
            // The backup is the pitch in 4 bytes, then the rows: pitch 256 and height 10 take 2564
            // bytes.
            s->backup = static_cast<std::uint8_t*>(HeapAlloc(MainHeap, bytes + 4, false));
            if (s->backup) {
                std::memcpy(s->backup, &locked.pitch, 4);
                std::memcpy(s->backup + 4, locked.surface, bytes);
            }
            copy->Unlock(nullptr);
        }
    }
    copy->Release();
    return true;
}

bool RestoreSprite(ObjectNumber, void* record, void*) {
    auto* s = static_cast<SpriteRecord*>(record);
    if (IsMemorySprite(s)) return true;
    Surface* surface = SurfaceOf(s);
    // A lost surface is restored first; its contents are then refilled from the backup, if there
    // is one.
    if (surface->IsLost() == DDERR_SURFACELOST) surface->Restore();
    if (!s->backup) return true;
    SurfaceDesc desc{};
    desc.size = kSurfaceDescSize;
    if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return true;  // kept for another time
    std::int32_t backupPitch;
    std::memcpy(&backupPitch, s->backup, 4);
    std::size_t rowBytes = std::size_t(std::min(backupPitch, desc.pitch));  // never past a surface row
    auto* pixels = static_cast<std::uint8_t*>(desc.surface);
    // Each of the fullHeight rows comes from offset 4 + row * backupPitch in the backup.
    for (std::int32_t row = 0; row < s->fullHeight; ++row) {
        std::memcpy(pixels + std::size_t(row) * desc.pitch, s->backup + 4 + std::size_t(row) * backupPitch,
                    rowBytes);
    }
    surface->Unlock(nullptr);
    // The backup is freed only after a successful copy.
    HeapFree(MainHeap, s->backup);
    s->backup = nullptr;
    return true;
}

}  // namespace

void InitSpriteLibrary() {
    defaultKey = ColorKey{0, 0};
    SpriteRegistry = NewObjectRegistry(sizeof(SpriteRecord), 64, [](ObjectNumber n) { FreeSprite(n); });
}

SpriteRecord* FindSprite(ObjectNumber number) {
    return static_cast<SpriteRecord*>(GetObject(SpriteRegistry, number));
}

SpriteHandle CreateSprite(ObjectNumber number, std::int32_t width, std::int32_t height, std::uint16_t flags) {
    if (!SpriteRegistry) return 0;
    auto* record = static_cast<SpriteRecord*>(AllocateObject(SpriteRegistry, number));
    if (!record) return 0;
    // New sprites take the screen's depth. Surface sprites are filled with 0 and keyed with the
    // default key.
    if (!MakeSurface(record, width, height, ScreenDepth, flags)) return Abandon(number, record);
    if (!IsMemorySprite(record)) {
        BltFx effects{kBltFxSize, 0};
        SurfaceOf(record)->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &effects);
        SurfaceOf(record)->SetColorKey(DDCKEY_SRCBLT, &defaultKey);
    }
    return HandleOf(number, record);
}

SpriteHandle CatchSprite(ObjectNumber number, const void* address, std::uint16_t flags) {
    return address ? Catch(number, ReadSpritePicture(address, flags), flags) : 0;
}

SpriteHandle CatchSprite(ObjectNumber number, const void* address, std::size_t length, std::uint16_t flags) {
    return address ? Catch(number, ReadSpritePicture(address, length, flags), flags) : 0;
}

SpriteHandle LoadSprite(ObjectNumber number, const char* fileName, std::uint16_t flags) {
    // The whole file is read into one heap block and caught with its true length; the block is
    // freed afterwards, whatever the result.
    std::FILE* file = fileName ? std::fopen(fileName, "rb") : nullptr;
    if (!file) return 0;
    SpriteHandle sprite = 0;
    // size is -1 when seeking fails and 0 for an empty file; neither gets a block.
    long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    void* block = size > 0 ? HeapAlloc(MainHeap, std::size_t(size), false) : nullptr;
    if (block && std::fseek(file, 0, SEEK_SET) == 0 &&
        std::fread(block, 1, std::size_t(size), file) == std::size_t(size)) {
        sprite = CatchSprite(number, block, std::size_t(size), flags);
    }
    HeapFree(MainHeap, block);
    std::fclose(file);
    return sprite;
}

std::intptr_t FreeSprite(ObjectNumber number) {
    SpriteRecord* s = FindSprite(number);
    if (!s) return 0;
    if (IsMemorySprite(s)) {
        HeapFree(MainHeap, s->surface);
    } else {
        // A sprite that is the drawing output is ended first, so no DC or lock is left on a
        // released surface.
        if (output.surface == s->surface) EndOutput();
        SurfaceOf(s)->Release();
    }
    HeapFree(MainHeap, s->backup);
    FreeObjectSlot(SpriteRegistry, number);
    return 1;
}

void FreeAllSprites() {
    if (!SpriteRegistry) return;
    ResetObjectEnumeration(SpriteRegistry);
    ObjectNumber number;
    while (NextObject(SpriteRegistry, &number)) FreeSprite(number);
}

void TransparentSpriteColor(ObjectNumber number, Colour colour) {
    // At 8 bits the key is index 0; otherwise colour splits into red in the low byte, then green,
    // then blue.
    std::uint32_t pixel =
        ScreenDepth == 8 ? 0 : ColourToPixel(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    ColorKey key{pixel, pixel};
    if (number == DynamicNumber) {
        // DynamicNumber sets the key for sprites made later, not for any existing sprite.
        defaultKey = key;
        return;
    }
    SpriteRecord* s = FindSprite(number);
    if (s && !IsMemorySprite(s)) SurfaceOf(s)->SetColorKey(DDCKEY_SRCBLT, &key);
}

HResult DisplaySprite(ObjectNumber number, std::int32_t x, std::int32_t y) {
    return Display(number, x, y, DDBLTFAST_WAIT);
}

HResult DisplayTransparentSprite(ObjectNumber number, std::int32_t x, std::int32_t y) {
    return Display(number, x, y, DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY);
}

void ClipSprite(ObjectNumber number, std::int32_t x, std::int32_t y, std::int32_t width,
                std::int32_t height) {
    SpriteRecord* s = FindSprite(number);
    if (!s) return;
    // All four set to -1 remove the clip and show the whole sprite.
    if (x == -1 && y == -1 && width == -1 && height == -1) {
        s->clipX = s->clipY = 0;
        s->width = s->fullWidth;
        s->height = s->fullHeight;
        return;
    }
    // 64-bit sums: any caller arguments compare without overflow; the fields keep 16 bits.
    std::int64_t w = width, h = height;
    // With fullWidth 100, x 80 and width 50, w becomes 20.
    if (std::int64_t{x} + w > s->fullWidth) w = s->fullWidth - std::int64_t{x};
    if (std::int64_t{y} + h > s->fullHeight) h = s->fullHeight - std::int64_t{y};
    s->clipX = std::int16_t(x);
    s->clipY = std::int16_t(y);
    s->width = std::int16_t(w);
    s->height = std::int16_t(h);
}

DrawingOutput* SpriteOutput(ObjectNumber number) {
    // Only one output can be held; another request fails until EndOutput.
    if (output.dc || output.locked) return nullptr;
    SpriteRecord* s = FindSprite(number);
    if (!s || !s->surface || IsMemorySprite(s)) return nullptr;
    HDC dc = nullptr;
    if (SurfaceOf(s)->GetDC(&dc) != DD_OK) return nullptr;
    output.surface = SurfaceOf(s);
    output.dc = dc;
    output.locked = false;
    output.record = DrawingOutput{
        kOutputSprite, nullptr,       dc,          EndOutput,         nullptr,           0,
        s->fullWidth,  s->fullHeight, ScreenDepth, ScreenPixelFormat, ReacquireOutputDC, LockOutputPixels};
    return &output.record;
}

void SaveAllSprites() {
    // Saving creates surfaces, so it needs the display object.
    if (SpriteRegistry && ScreenDirectDraw) ForEachObject(SpriteRegistry, SaveSprite, nullptr);
}

void RestoreAllSprites() {
    if (SpriteRegistry) ForEachObject(SpriteRegistry, RestoreSprite, nullptr);
}
