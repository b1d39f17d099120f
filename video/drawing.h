#pragma once
// 2D drawing on one output at a time (a sprite, an image or a window): pixels, lines, boxes
// and images. Between StartDrawing and StopDrawing everything goes to that output; outside
// them every drawing operation does nothing and returns 0. Plot on a sprite writes straight
// into its locked pixels and keeps them locked until another operation needs a context.
#include <cstdint>

#include "platform/gdi/gdi.h"
#include "runtime/colour.h"
#include "video/drawing_output.h"

// DrawingMode flags.
constexpr std::int32_t kDrawTransparentText = 1;
constexpr std::int32_t kDrawInverting = 2;
constexpr std::int32_t kDrawOutlined = 4;

constexpr std::int32_t kAccessContext = 1;  // the output is held as a device context
constexpr std::int32_t kAccessLocked = -1;  // the output's pixel memory is locked

struct DrawingState {
    platform::HDC dc;  // null when not drawing
    Colour frontColor;
    std::int32_t mode;
    std::int32_t access;
    Colour backColor;
    platform::HBRUSH frontBrush;
    platform::HBRUSH defaultBrush;  // solid black, made once
    platform::HPEN defaultPen;      // solid, width 0, black, made once
    platform::HGDIOBJ savedBrush;   // what the output's context had selected before
    platform::HGDIOBJ savedPen;
    std::int32_t kind;
    platform::HWND window;
    void (*release)();
    // A sprite output's direct access.
    std::uint8_t* buffer;
    std::int32_t pitch;
    std::int32_t width;
    std::int32_t height;
    std::int32_t depth;
    std::int32_t pixelFormat;
    platform::HDC (*reacquireDC)();
    std::uint8_t* (*lockPixels)(std::int32_t* pitch);
};

void InitDrawing();  // at start-up: the state and its default pen and brush
const DrawingState& CurrentDrawing();

// Ends any drawing first. The context drawn on, or null (nothing to draw on) for a null output.
platform::HDC StartDrawing(DrawingOutput* output);
void StopDrawing();

std::int32_t Plot(std::int32_t x, std::int32_t y, Colour colour);  // points outside the output are skipped
// From (x, y) to (x + width, y + height), the end point excluded; the current position stays.
std::int32_t Line(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, Colour colour);
std::int32_t Box(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, Colour colour);
// handle: an image's bitmap (ImageID). Width and height 0 draw it at its own size; any other
// size stretches it with halftone.
std::int32_t DrawImage(std::intptr_t handle, std::int32_t x, std::int32_t y, std::int32_t width = 0,
                       std::int32_t height = 0);
std::int32_t DrawingMode(std::int32_t mode);
