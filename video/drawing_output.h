#pragma once
// What a drawing output lends to the drawing library: a device context, and for sprites
// direct access to the pixel memory.
#include <cstdint>

#include "platform/gdi/gdi.h"

enum DrawingOutputKind : std::int32_t {
    kOutputWindow = 1,
    kOutputImage = 2,
    kOutputOwnRelease = 5,  // ended through its own release operation, like images and sprites
    kOutputSprite = 7,      // a sprite with direct pixel access
};

struct DrawingOutput {
    std::int32_t kind;
    platform::HWND window;  // kind 1
    platform::HDC dc;       // all kinds but 1
    void (*release)();      // ends drawing on this output (kinds 2, 5, 7)
    std::uint8_t* buffer;   // filled by the drawing library from lockPixels
    std::int32_t pitch;
    std::int32_t width;
    std::int32_t height;
    std::int32_t depth;                                // the screen's bits per pixel
    std::int32_t pixelFormat;                          // the screen's pixel format code
    platform::HDC (*reacquireDC)();                    // unlocks if locked; returns a context again
    std::uint8_t* (*lockPixels)(std::int32_t* pitch);  // releases the context, locks; first pixel or null
};
