#pragma once
// The web host's display: the flip chain's front buffer drawn onto the page's canvas, which
// the page scales to fill the window with the aspect ratio kept.
#include <cstdint>

#include "platform/host/host.h"

namespace platform::web {

bool SetDisplayMode(const DisplayMode& mode);  // any size at 8, 15, 16, 24 or 32 bits
void RestoreDisplayMode();
DisplayFormat Format(std::int32_t bitsPerPixel);
// Converts the frame to the canvas's RGBA and draws it; the host then waits as its clock asks.
void DrawFrame(const Surface& frame);

}  // namespace platform::web
