#pragma once
// Inside the 2D graphics stand-in: objects, contexts and the pixels a context draws on.
#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"

namespace platform {

struct GdiObject {
    std::uint32_t type;  // OBJ_PEN, OBJ_BRUSH, OBJ_BITMAP
    bool stock;
    DeviceContext* selectedInto;
    // Pens and brushes.
    int penStyle;
    bool hollow;  // a null brush or null pen
    COLORREF colour;
    // Bitmaps: rows in memory, bottom-up for device-independent sections.
    std::vector<std::uint8_t> memory;
    std::int32_t width;
    std::int32_t height;
    std::int32_t stride;
    bool bottomUp;
    PixelFormat format;
    std::uint32_t colours[256];  // colour table of an 8-bit section
};

enum class ContextKind { Display, Memory, Surface, Window };

struct DeviceContext {
    ContextKind kind;
    Surface* surface;
    HWND window;
    HGDIOBJ pen;
    HGDIOBJ brush;
    HGDIOBJ bitmap;
    HGDIOBJ ownBitmap;  // a memory context's initial 1x1 bitmap
    int rop2;
    int bkMode;
    COLORREF bkColor;
    COLORREF textColor;
    std::uint32_t textAlign;
    int stretchMode;
    Point position;
};

// Where a context's drawing lands: the top row and a signed pitch (negative for bottom-up).
struct PixelTarget {
    std::uint8_t* topRow;
    std::int32_t pitch;
    std::int32_t width;
    std::int32_t height;
    PixelFormat format;
    const std::uint32_t* palette;  // 256 colours for 8-bit targets, or null
};

bool IsContext(HDC dc);
PixelTarget TargetOf(HDC dc);  // width 0 when the context has nothing to draw on
// Colour matching as the 2D interface does it: each channel rounded to the nearest level.
std::uint32_t PixelOfColour(const PixelTarget& target, COLORREF colour);
COLORREF ColourOfPixel(const PixelTarget& target, std::uint32_t pixel);
inline std::uint8_t* PixelAt(const PixelTarget& target, std::int32_t x, std::int32_t y) {
    return target.topRow + std::intptr_t(y) * target.pitch + std::intptr_t(x) * BytesPerPixel(target.format);
}
// Row y from left to right (exclusive) in one pixel value, clipped to the target. Rows start
// on 4-byte boundaries, as sections and surfaces lay them out.
void FillSpan(const PixelTarget& target, std::int32_t y, std::int32_t left, std::int32_t right,
              std::uint32_t pixel);

// The plain loops behind the fast paths, kept callable so that tests can compare the two:
// the span fill pixel by pixel; block copies without whole-row moves; stretches that work out
// each pixel's footprint without tap tables; horizontal lines stepped like any other line.
void FillSpanByPixel(const PixelTarget& target, std::int32_t y, std::int32_t left, std::int32_t right,
                     std::uint32_t pixel);
bool BitBltByPixel(HDC dc, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                   HDC source, std::int32_t sourceX, std::int32_t sourceY, std::uint32_t rop);
bool StretchBltByPixel(HDC dc, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                       HDC source, std::int32_t sourceX, std::int32_t sourceY, std::int32_t sourceWidth,
                       std::int32_t sourceHeight, std::uint32_t rop);
bool LineToByPixel(HDC dc, std::int32_t x, std::int32_t y);

}  // namespace platform
