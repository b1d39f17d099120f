#pragma once
// The full-screen display: its window, display object, flip chain and pixel format.
#include <cstdint>

#include "platform/display/display.h"
#include "runtime/colour.h"
#include "runtime/object_registry.h"

// Layout of a pixel of the open screen.
enum ScreenPixelFormatCode : std::int32_t {
    kFormatPalette8 = 1,
    kFormat555 = 2,
    kFormat565 = 3,
    kFormatRGB24 = 4,   // bytes red, green, blue
    kFormatBGR24 = 5,   // bytes blue, green, red
    kFormatRGBX32 = 6,  // bytes red, green, blue, pad
    kFormatBGRX32 = 7,  // bytes blue, green, red, pad
};

extern std::int32_t ScreenWidth;  // as given to OpenScreen, cut to 16 bits
extern std::int32_t ScreenHeight;
extern std::int32_t ScreenDepth;        // bits per pixel as requested: 8, 15, 16, 24 or 32
extern std::int32_t ScreenPixelFormat;  // a ScreenPixelFormatCode

// Shared with the sprite and 3D layers.
extern platform::DirectDraw* ScreenDirectDraw;
extern platform::Surface* ScreenBackBuffer;
extern ObjectRegistry* SpriteRegistry;
// Set by the 3D layer while it holds a device on the back buffer: releasing the screen
// releases the device first.
extern void (*ReleaseScreenDevice)();

// Nonzero (the sprite registry) on success, 0 when the window, keyboard or display back end
// can't be had.
ObjectRegistry* InitSprite();
// 1 on success, 0 on failure; a failure leaves the screen released and the window hidden.
std::int32_t OpenScreen(std::int32_t width, std::int32_t height, std::int32_t depth, const char* title);
void FlipBuffers();
platform::HResult ClearScreen(Colour colour);
void CloseScreen();
void EndSprite();
std::uint32_t ColourToPixel(std::int32_t red, std::int32_t green, std::int32_t blue);
