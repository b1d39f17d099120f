#pragma once
// Sprites: pictures held in surfaces of the screen's pixel format, created blank, caught
// from encoded pictures in memory or loaded from files, drawn into the back buffer with or
// without their colour key, clipped to the screen. Their pixels survive a lost display.
#include <cstddef>
#include <cstdint>

#include "platform/display/surface.h"
#include "runtime/colour.h"
#include "runtime/object_registry.h"
#include "video/drawing_output.h"

// Creation flags.
constexpr std::uint16_t kSpriteSystemMemory = 1;  // exactly 1
constexpr std::uint16_t kSpriteMemory = 2;        // exactly 2: one byte per pixel, no surface
constexpr std::uint16_t kSpriteTexture = 4;       // usable by CreateSprite3D
constexpr std::uint16_t kSpriteAlpha = 8;         // 32-bit with an alpha channel, no colour key

struct SpriteRecord {
    void* surface;       // the platform::Surface, or a memory sprite's pixel block; nonzero while alive
    std::int16_t width;  // displayed part
    std::int16_t height;
    std::int16_t depth;  // bits per pixel of the source; -2 for a memory sprite
    std::uint16_t flags;
    std::uint8_t* backup;  // pixel copy taken before the display was lost: a 32-bit pitch, then rows
    std::int16_t fullWidth;
    std::int16_t fullHeight;
    std::int16_t clipX;
    std::int16_t clipY;
};

using SpriteHandle = std::intptr_t;  // the record's address for DynamicNumber, else the surface; 0 = failure

void InitSpriteLibrary();  // the registry and the default colour key 0; part of InitSprite
SpriteHandle CreateSprite(ObjectNumber number, std::int32_t width, std::int32_t height,
                          std::uint16_t flags = 0);
// The data's length is not known: pictures are read as far as their own headers say.
SpriteHandle CatchSprite(ObjectNumber number, const void* address, std::uint16_t flags);
// The same, reading no byte past length.
SpriteHandle CatchSprite(ObjectNumber number, const void* address, std::size_t length, std::uint16_t flags);
SpriteHandle LoadSprite(ObjectNumber number, const char* fileName, std::uint16_t flags);
std::intptr_t FreeSprite(ObjectNumber number);  // 0 when there was no sprite
void FreeAllSprites();
void TransparentSpriteColor(ObjectNumber number, Colour colour);  // -1: the default for later sprites
platform::HResult DisplaySprite(ObjectNumber number, std::int32_t x, std::int32_t y);
platform::HResult DisplayTransparentSprite(ObjectNumber number, std::int32_t x, std::int32_t y);
void ClipSprite(ObjectNumber number, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
DrawingOutput* SpriteOutput(ObjectNumber number);  // null while another sprite is the output
void SaveAllSprites();
void RestoreAllSprites();

SpriteRecord* FindSprite(ObjectNumber number);  // null when there is no such sprite
