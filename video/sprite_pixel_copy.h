#pragma once
// Converting source pixels into a locked surface in the screen's pixel format, once per catch.
#include <cstdint>

#include "video/sprite_picture.h"

constexpr std::int32_t kKeepAlphaFlag = 8;  // sprite flag: keep a 32-bit source's alpha

// Writes source into the surface whose first pixel is at destination, rows pitch bytes apart,
// for ScreenDepth and ScreenPixelFormat. 24- and 32-bit screens get blue, green, red byte order
// whatever the format code. 1 on success; 0 (nothing written) for a source depth the screen
// depth can't take.
std::int32_t CopySpritePixels(const SpritePicture& source, void* destination, std::int32_t pitch,
                              std::int32_t flags);
