/*
 * Emulates a small part of GDI. Pens, brushes and bitmaps are heap GdiObjects listed in
 * liveObjects, contexts are listed in liveContexts, and most entry points check a handle against
 * these sets before using it. The five stock objects are statics that DeleteObject refuses.
 * Drawing resolves a context to a PixelTarget through TargetOf (surface pixels or a memory
 * bitmap), turns a COLORREF into a raw pixel with PixelOfColour, and writes through FillSpan or
 * WritePixel. An object selected into any context can't be deleted, and a bitmap can be selected
 * into only one memory context.
 */
#include "platform/gdi/gdi.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_set>

#include "platform/display/display.h"
#include "platform/gdi/gdi_context.h"

namespace platform {

namespace {

constexpr std::int32_t kMaxBitmapSide = 16384;

// Handles are compared by address; once an object is freed and erased, its address is no longer
// recognised.
std::unordered_set<const void*> liveObjects;  // pens, brushes, bitmaps
std::unordered_set<const void*> liveContexts;

// Builds the statics that the stock handles point at.
GdiObject MakeStock(std::uint32_t type, bool hollow, COLORREF colour) {
    GdiObject object{};
    object.type = type;
    object.stock = true;
    object.hollow = hollow;
    object.colour = colour;
    return object;
}

GdiObject stockWhiteBrush = MakeStock(OBJ_BRUSH, false, 0xFFFFFF);
GdiObject stockBlackBrush = MakeStock(OBJ_BRUSH, false, 0);
GdiObject stockNullBrush = MakeStock(OBJ_BRUSH, true, 0);
GdiObject stockWhitePen = MakeStock(OBJ_PEN, false, 0xFFFFFF);
GdiObject stockBlackPen = MakeStock(OBJ_PEN, false, 0);

bool IsStock(const void* handle) {
    return handle == &stockWhiteBrush || handle == &stockBlackBrush || handle == &stockNullBrush ||
           handle == &stockWhitePen || handle == &stockBlackPen;
}

bool IsObject(const void* handle) { return IsStock(handle) || liveObjects.count(handle) > 0; }

// How many contexts select an object; a selected object can't be deleted.
int Selections(HGDIOBJ object) {
    int count = 0;
    for (const void* c : liveContexts) {
        auto* dc = static_cast<const DeviceContext*>(c);
        if (dc->pen == object || dc->brush == object || dc->bitmap == object) ++count;
    }
    return count;
}

HGDIOBJ NewObject(GdiObject&& prototype) {
    // nothrow, so allocation failure yields null, and only objects that were allocated get
    // registered.
    auto* object = new (std::nothrow) GdiObject(std::move(prototype));
    if (object) liveObjects.insert(object);
    return object;
}

HDC NewContext(ContextKind kind) {
    // Fresh contexts draw with the black pen, white brush, copy-pen ROP and an opaque white
    // background.
    auto* dc = new (std::nothrow) DeviceContext{};
    if (!dc) return nullptr;
    dc->kind = kind;
    dc->pen = &stockBlackPen;
    dc->brush = &stockWhiteBrush;
    dc->rop2 = R2_COPYPEN;
    dc->bkMode = OPAQUE;
    dc->bkColor = 0xFFFFFF;
    dc->stretchMode = BLACKONWHITE;
    liveContexts.insert(dc);
    return dc;
}

void FreeContext(HDC dc) {
    // Unregistered before it is freed. A memory context's own default bitmap is freed with it.
    liveContexts.erase(dc);
    if (dc->ownBitmap) {
        liveObjects.erase(dc->ownBitmap);
        delete dc->ownBitmap;
    }
    delete dc;
}

HBITMAP NewBitmap(std::int32_t width, std::int32_t height, const PixelFormat& format, bool bottomUp) {
    // Sides must lie in 1..kMaxBitmapSide.
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) return nullptr;
    GdiObject bitmap{};
    bitmap.type = OBJ_BITMAP;
    bitmap.width = width;
    bitmap.height = height;
    // Rows are rounded up to whole 32-bit words: width 3 at 24 bits is 72 bits, (72 + 31) / 32 * 4
    // = 12 bytes. The 64-bit product avoids overflow.
    bitmap.stride = static_cast<std::int32_t>((std::int64_t{width} * format.bitsPerPixel + 31) / 32 * 4);
    bitmap.bottomUp = bottomUp;
    bitmap.format = format;
    try {
        // On allocation failure the function returns null instead of throwing.
        bitmap.memory.assign(std::size_t(bitmap.stride) * height, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return NewObject(std::move(bitmap));
}

// Scales an 8-bit channel to the mask's field, rounding to nearest, by shifting to the lowest set
// bit and multiplying by the field's maximum. For mask 0x7C00 (shift 10, 31 levels), 255 gives 31
// << 10 = 0x7C00 and 128 gives (3968 + 127) / 255 = 16. A zero mask returns early, since the bit
// search would never end.
std::uint32_t NearestLevel(std::uint32_t value8, std::uint32_t mask) {
    if (!mask) return 0;
    std::uint32_t shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    std::uint32_t levels = mask >> shift;
    return ((value8 * levels + 127) / 255) << shift;
}

std::uint32_t NearestPaletteIndex(const std::uint32_t* palette, COLORREF colour) {
    // Squared RGB distance over all 256 entries; the strict < keeps the lowest index on ties.
    std::uint32_t best = 0;
    std::int64_t bestDistance = INT64_MAX;
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::int64_t dr = std::int64_t(palette[i] & 255) - (colour & 255);
        std::int64_t dg = std::int64_t((palette[i] >> 8) & 255) - ((colour >> 8) & 255);
        std::int64_t db = std::int64_t((palette[i] >> 16) & 255) - ((colour >> 16) & 255);
        std::int64_t distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) bestDistance = distance, best = i;
    }
    return best;
}

PixelTarget BitmapTarget(GdiObject* bitmap) {
    PixelTarget target{};
    target.width = bitmap->width;
    target.height = bitmap->height;
    target.format = bitmap->format;
    target.palette = bitmap->format.bitsPerPixel == 8 ? bitmap->colours : nullptr;
    // A bottom-up bitmap stores its top row last, so topRow points there and the pitch is
    // negative; row y is then topRow + y * pitch either way. With height 4 and stride 12, topRow
    // is memory + 36 and row 1 lies at + 24.
    target.pitch = bitmap->bottomUp ? -bitmap->stride : bitmap->stride;
    target.topRow =
        bitmap->memory.data() + (bitmap->bottomUp ? std::size_t(bitmap->height - 1) * bitmap->stride : 0);
    return target;
}

}  // namespace

HGDIOBJ GetStockObject(int object) {
    // Unknown stock numbers give null.
    switch (object) {
        case WHITE_BRUSH:
            return &stockWhiteBrush;
        case BLACK_BRUSH:
            return &stockBlackBrush;
        case NULL_BRUSH:
            return &stockNullBrush;
        case WHITE_PEN:
            return &stockWhitePen;
        case BLACK_PEN:
            return &stockBlackPen;
        default:
            return nullptr;
    }
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    GdiObject brush{};
    brush.type = OBJ_BRUSH;
    // Only the low 24 colour bits are kept.
    brush.colour = colour & 0xFFFFFF;
    return NewObject(std::move(brush));
}

// The width argument is ignored; PS_NULL makes a hollow pen.
HPEN CreatePen(int style, int, COLORREF colour) {
    GdiObject pen{};
    pen.type = OBJ_PEN;
    pen.penStyle = style;
    pen.hollow = style == PS_NULL;
    pen.colour = colour & 0xFFFFFF;
    return NewObject(std::move(pen));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (!IsContext(dc) || !IsObject(object)) return nullptr;
    // Chosen by type: anything that is neither pen nor brush goes to the bitmap slot.
    HGDIOBJ* slot = object->type == OBJ_PEN ? &dc->pen : object->type == OBJ_BRUSH ? &dc->brush : &dc->bitmap;
    // Bitmaps go only into memory contexts; reselecting a bitmap into the context that already
    // holds it is allowed.
    if (object->type == OBJ_BITMAP) {
        // A bitmap lives in one memory context at a time.
        if (dc->kind != ContextKind::Memory || (Selections(object) > 0 && dc->bitmap != object))
            return nullptr;
    }
    // The previous object is returned so the caller can restore it; failures return null.
    HGDIOBJ previous = *slot;
    *slot = object;
    return previous;
}

bool DeleteObject(HGDIOBJ object) {
    // Refuses null, stock, unknown and selected objects.
    if (!object || IsStock(object) || !liveObjects.count(object) || Selections(object) > 0) return false;
    liveObjects.erase(object);
    delete object;
    return true;
}

std::uint32_t GetObjectType(const void* handle) {
    if (!handle) return 0;
    if (IsObject(handle)) return static_cast<const GdiObject*>(handle)->type;
    // Contexts report OBJ_MEMDC for memory contexts and OBJ_DC for every other kind.
    if (liveContexts.count(handle)) {
        return static_cast<const DeviceContext*>(handle)->kind == ContextKind::Memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

int GetObject(HGDIOBJ object, int size, void* out) {
    // Describes bitmaps only, and only when out has room for a Bitmap.
    if (!IsObject(object) || object->type != OBJ_BITMAP || !out || size < int(sizeof(Bitmap))) return 0;
    Bitmap info{0,
                object->width,
                object->height,
                object->stride,
                1,
                static_cast<std::uint16_t>(object->format.bitsPerPixel),
                object->bottomUp ? object->memory.data() : nullptr};
    std::memcpy(out, &info, sizeof info);
    return sizeof info;
}

HDC CreateDC(const char* driver, const char*, const char*, const void*) {
    // Only the "DISPLAY" driver is accepted.
    if (!driver || std::strcmp(driver, "DISPLAY") != 0) return nullptr;
    return NewContext(ContextKind::Display);
}

HDC CreateCompatibleDC(HDC) {
    HDC dc = NewContext(ContextKind::Memory);
    if (!dc) return nullptr;
    // A memory context starts with its own 1x1 32-bit bitmap, so TargetOf always finds one.
    dc->ownBitmap = NewBitmap(1, 1, RgbFormat(32, 0xFF0000, 0xFF00, 0xFF), false);
    dc->bitmap = dc->ownBitmap;
    return dc;
}

bool DeleteDC(HDC dc) {
    // Surface and window contexts are rejected here; DeleteSurfaceDC and ReleaseDC free them.
    if (!IsContext(dc) || dc->kind == ContextKind::Surface || dc->kind == ContextKind::Window) return false;
    FreeContext(dc);
    return true;
}

HDC GetDC(HWND window) {
    HDC dc = NewContext(ContextKind::Window);
    if (dc) dc->window = window;
    return dc;
}

int ReleaseDC(HWND, HDC dc) {
    if (!IsContext(dc) || dc->kind != ContextKind::Window) return 0;
    FreeContext(dc);
    return 1;
}

HDC CreateSurfaceDC(Surface* surface) {
    HDC dc = NewContext(ContextKind::Surface);
    if (dc) dc->surface = surface;
    return dc;
}

void DeleteSurfaceDC(HDC dc) {
    if (IsContext(dc) && dc->kind == ContextKind::Surface) FreeContext(dc);
}

HBITMAP CreateDIBSection(HDC, const BitmapInfo* info, std::uint32_t usage, void** bits, void*,
                         std::uint32_t) {
    // Cleared first so every failure leaves *bits null.
    if (bits) *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || info->header.size != sizeof(BitmapInfoHeader)) return nullptr;
    const BitmapInfoHeader& h = info->header;
    // INT32_MIN is rejected because its negation would overflow; a negative height means the rows
    // are stored top-down.
    if (h.planes != 1 || h.compression != BI_RGB || h.height == 0 || h.height == INT32_MIN) return nullptr;
    PixelFormat format;
    switch (h.bitCount) {
        case 8:
            format = IndexedFormat();
            break;
        case 16:
            format = RgbFormat(16, 0x7C00, 0x03E0, 0x001F);
            break;
        case 24:
            format = RgbFormat(24, 0xFF0000, 0xFF00, 0xFF);
            break;
        case 32:
            format = RgbFormat(32, 0xFF0000, 0xFF00, 0xFF);
            break;
        default:
            return nullptr;
    }
    // A positive height stores rows bottom-up.
    HBITMAP bitmap = NewBitmap(h.width, h.height < 0 ? -h.height : h.height, format, h.height > 0);
    if (!bitmap) return nullptr;
    if (h.bitCount == 8) {
        // The colour table holds blue, green, red bytes: as colours, red and blue swap.
        for (int i = 0; i < 256; ++i) {
            std::uint32_t q = info->colours[i];
            // For example, 0x00FF0000 (pure red in the table) becomes 0x000000FF.
            bitmap->colours[i] = ((q >> 16) & 255) | (q & 0xFF00) | ((q & 255) << 16);
        }
    }
    if (bits) *bits = bitmap->memory.data();
    return bitmap;
}

HBITMAP CreateCompatibleBitmap(HDC, std::int32_t width, std::int32_t height) {
    // Follows the current display mode: 8 bits or fewer are indexed, and 15-bit modes use 16-bit
    // pixels with the host's masks.
    DisplayMode mode = CurrentDisplayMode();
    std::uint32_t bitsPerPixel = std::uint32_t(mode.bitsPerPixel);
    PixelFormat format = IndexedFormat();
    if (bitsPerPixel > 8) {
        DisplayFormat masks = CurrentHost().displayFormat(mode.bitsPerPixel);
        format =
            RgbFormat(bitsPerPixel == 15 ? 16 : bitsPerPixel, masks.redMask, masks.greenMask, masks.blueMask);
    }
    return NewBitmap(width, height, format, false);
}

int SetROP2(HDC dc, int mode) {
    if (!IsContext(dc)) return 0;
    // The swap leaves the old value in mode, which is returned.
    std::swap(dc->rop2, mode);
    return mode;
}

int SetBkMode(HDC dc, int mode) {
    if (!IsContext(dc)) return 0;
    std::swap(dc->bkMode, mode);
    return mode;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    if (!IsContext(dc)) return CLR_INVALID;
    std::swap(dc->bkColor, colour);
    return colour;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    if (!IsContext(dc)) return CLR_INVALID;
    std::swap(dc->textColor, colour);
    return colour;
}

std::uint32_t SetTextAlign(HDC dc, std::uint32_t align) {
    if (!IsContext(dc)) return 0xFFFFFFFF;
    std::swap(dc->textAlign, align);
    return align;
}

int SetStretchBltMode(HDC dc, int mode) {
    if (!IsContext(dc)) return 0;
    std::swap(dc->stretchMode, mode);
    return mode;
}

int FillRect(HDC dc, const Rect* rect, HBRUSH brush) {
    if (!IsContext(dc) || !rect || !IsObject(brush) || brush->type != OBJ_BRUSH) return 0;
    // A hollow brush succeeds without drawing.
    if (brush->hollow) return 1;
    PixelTarget target = TargetOf(dc);
    std::uint32_t pixel = PixelOfColour(target, brush->colour);
    // Rows are clamped here and columns inside FillSpan.
    std::int32_t top = std::max(rect->top, 0), bottom = std::min(rect->bottom, target.height);
    for (std::int32_t y = top; y < bottom; ++y) FillSpan(target, y, rect->left, rect->right, pixel);
    return 1;
}

bool SetPixelV(HDC dc, std::int32_t x, std::int32_t y, COLORREF colour) {
    if (!IsContext(dc)) return false;
    PixelTarget target = TargetOf(dc);
    // Points off the target fail without writing.
    if (x < 0 || y < 0 || x >= target.width || y >= target.height) return false;
    WritePixel(PixelAt(target, x, y), BytesPerPixel(target.format), PixelOfColour(target, colour));
    return true;
}

COLORREF GetPixel(HDC dc, std::int32_t x, std::int32_t y) {
    if (!IsContext(dc)) return CLR_INVALID;
    PixelTarget target = TargetOf(dc);
    if (x < 0 || y < 0 || x >= target.width || y >= target.height) return CLR_INVALID;
    // Off-target points give CLR_INVALID.
    return ColourOfPixel(target, ReadPixel(PixelAt(target, x, y), BytesPerPixel(target.format)));
}

// Counts registered objects and contexts; stock objects are never counted.
int LiveGdiObjectCount() { return static_cast<int>(liveObjects.size() + liveContexts.size()); }

bool IsContext(HDC dc) { return dc && liveContexts.count(dc) > 0; }

PixelTarget TargetOf(HDC dc) {
    PixelTarget none{};
    if (!IsContext(dc)) return none;
    // Surface contexts draw straight into the surface memory, using its attached palette if there
    // is one. Window and display contexts get an empty target, so fills draw nothing and pixel
    // calls fail.
    if (dc->kind == ContextKind::Surface && dc->surface) {
        Surface* s = dc->surface;
        const Palette* palette = s->AttachedPalette();
        return {s->Pixels(), s->Pitch(),  s->Width(),
                s->Height(), s->Format(), palette ? palette->Entries() : nullptr};
    }
    if (dc->kind == ContextKind::Memory && dc->bitmap) return BitmapTarget(dc->bitmap);
    return none;
}

std::uint32_t PixelOfColour(const PixelTarget& target, COLORREF colour) {
    // An indexed target without a palette always gets index 0.
    if (target.format.flags & DDPF_PALETTEINDEXED8)
        return target.palette ? NearestPaletteIndex(target.palette, colour) : 0;
    // COLORREF keeps red in the low byte, then green, then blue.
    return NearestLevel(colour & 255, target.format.redMask) |
           NearestLevel((colour >> 8) & 255, target.format.greenMask) |
           NearestLevel((colour >> 16) & 255, target.format.blueMask);
}

COLORREF ColourOfPixel(const PixelTarget& target, std::uint32_t pixel) {
    // Only the low byte indexes the palette.
    if (target.format.flags & DDPF_PALETTEINDEXED8) return target.palette ? target.palette[pixel & 255] : 0;
    return UnpackPixel(target.format, pixel);
}

void FillSpan(const PixelTarget& target, std::int32_t y, std::int32_t left, std::int32_t right,
              std::uint32_t pixel) {
    if (y < 0 || y >= target.height) return;
    left = std::max(left, 0);
    right = std::min(right, target.width);
    if (left >= right) return;
    // Only 32-bit rows are word-filled; other sizes go through FillSpanByPixel.
    if (BytesPerPixel(target.format) != 4) return FillSpanByPixel(target, y, left, right, pixel);
    auto* row = reinterpret_cast<std::uint32_t*>(PixelAt(target, left, y));
    std::fill_n(row, right - left, pixel);
}

void FillSpanByPixel(const PixelTarget& target, std::int32_t y, std::int32_t left, std::int32_t right,
                     std::uint32_t pixel) {
    // Clamps for itself, so it can also be called directly.
    if (y < 0 || y >= target.height) return;
    const std::uint32_t bpp = BytesPerPixel(target.format);
    for (std::int32_t x = std::max(left, 0); x < std::min(right, target.width); ++x) {
        WritePixel(PixelAt(target, x, y), bpp, pixel);
    }
}

}  // namespace platform
