#pragma once
// The subset of the 2D graphics interface the run-time draws with: device contexts on
// surfaces, bitmaps and the display; pens, brushes and bitmaps; pixels, lines, rectangles,
// fills and block copies. Drawing clips to its target: nothing is written outside it.
#include <cstdint>

#include "platform/display/surface.h"
#include "platform/window/window.h"

namespace platform {

using COLORREF = std::uint32_t;  // 0x00BBGGRR
struct GdiObject;
using HGDIOBJ = GdiObject*;
using HBRUSH = GdiObject*;
using HPEN = GdiObject*;
using HBITMAP = GdiObject*;

constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;

constexpr std::uint32_t OBJ_PEN = 1;
constexpr std::uint32_t OBJ_BRUSH = 2;
constexpr std::uint32_t OBJ_DC = 3;
constexpr std::uint32_t OBJ_BITMAP = 7;
constexpr std::uint32_t OBJ_MEMDC = 10;

constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;
constexpr int R2_NOT = 6;
constexpr int R2_COPYPEN = 13;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr std::uint32_t TA_UPDATECP = 1;
constexpr int BLACKONWHITE = 1;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr std::uint32_t SRCCOPY = 0x00CC0020;
constexpr std::uint32_t NOTSRCERASE = 0x001100A6;
constexpr std::uint32_t DIB_RGB_COLORS = 0;
constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t DI_NORMAL = 3;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

struct BitmapInfoHeader {
    std::uint32_t size;  // 40
    std::int32_t width;
    std::int32_t height;  // positive: rows stored bottom-up
    std::uint16_t planes;
    std::uint16_t bitCount;
    std::uint32_t compression;
    std::uint32_t sizeImage;
    std::int32_t xPelsPerMeter;
    std::int32_t yPelsPerMeter;
    std::uint32_t clrUsed;
    std::uint32_t clrImportant;
};

struct BitmapInfo {
    BitmapInfoHeader header;
    std::uint32_t colours[256];  // blue, green, red, 0 in memory (0x00RRGGBB)
};

struct Bitmap {  // what GetObject reports for a bitmap
    std::int32_t type;
    std::int32_t width;
    std::int32_t height;
    std::int32_t widthBytes;
    std::uint16_t planes;
    std::uint16_t bitsPixel;
    void* bits;
};

struct Point {
    std::int32_t x;
    std::int32_t y;
};

// Objects.
HGDIOBJ GetStockObject(int object);
HBRUSH CreateSolidBrush(COLORREF colour);
HPEN CreatePen(int style, int width, COLORREF colour);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);        // the previous object of that type; null on failure
bool DeleteObject(HGDIOBJ object);                   // refuses stock objects and objects still selected
std::uint32_t GetObjectType(const void* handle);     // 0 for anything that is not a live object
int GetObject(HGDIOBJ object, int size, void* out);  // bytes written

// Device contexts.
HDC CreateDC(const char* driver, const char* device, const char* output, const void* mode);  // "DISPLAY"
HDC CreateCompatibleDC(HDC dc);  // a memory context with a 1x1 bitmap selected
bool DeleteDC(HDC dc);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC CreateSurfaceDC(Surface* surface);  // behind Surface::GetDC
void DeleteSurfaceDC(HDC dc);

// Bitmaps.
HBITMAP CreateDIBSection(HDC dc, const BitmapInfo* info, std::uint32_t usage, void** bits, void* section,
                         std::uint32_t offset);
HBITMAP CreateCompatibleBitmap(HDC dc, std::int32_t width, std::int32_t height);

// Attributes.
int SetROP2(HDC dc, int mode);
int SetBkMode(HDC dc, int mode);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF SetTextColor(HDC dc, COLORREF colour);
std::uint32_t SetTextAlign(HDC dc, std::uint32_t align);
int SetStretchBltMode(HDC dc, int mode);

// Drawing.
int FillRect(HDC dc, const Rect* rect, HBRUSH brush);
bool SetPixelV(HDC dc, std::int32_t x, std::int32_t y, COLORREF colour);
COLORREF GetPixel(HDC dc, std::int32_t x, std::int32_t y);
bool MoveToEx(HDC dc, std::int32_t x, std::int32_t y, Point* previous);
bool LineTo(HDC dc, std::int32_t x, std::int32_t y);
bool Rectangle(HDC dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
bool BitBlt(HDC dc, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, HDC source,
            std::int32_t sourceX, std::int32_t sourceY, std::uint32_t rop);
bool StretchBlt(HDC dc, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, HDC source,
                std::int32_t sourceX, std::int32_t sourceY, std::int32_t sourceWidth,
                std::int32_t sourceHeight, std::uint32_t rop);
bool DrawIconEx(HDC dc, std::int32_t x, std::int32_t y, void* icon, std::int32_t width, std::int32_t height,
                std::uint32_t step, HBRUSH flickerFreeBrush, std::uint32_t flags);
bool DestroyIcon(void* icon);

int LiveGdiObjectCount();  // for tests: pens, brushes, bitmaps and contexts not yet deleted

}  // namespace platform
