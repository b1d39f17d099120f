#pragma once
// 3D sprites: a texture sprite's surface drawn as a screen-space quad that can be sized,
// turned about its centre and blended with the back buffer, through the 3D back end. A 3D
// sprite holds a reference to its sprite's surface, so it stays drawable after the sprite is
// freed or replaced. Draws go between Start3D and Stop3D.
#include <cstdint>

#include "platform/raster/direct3d.h"
#include "runtime/object_registry.h"

struct Sprite3DRecord {
    platform::Surface* surface;      // the sprite's surface, the texture, referenced; nonzero while alive
    platform::TLVertex vertices[4];  // strip order: top-left, top-right, bottom-left, bottom-right
    std::int16_t width;              // drawn size
    std::int16_t height;
    std::int16_t angle;   // accumulated by relative rotations, degrees
    std::uint16_t flags;  // the sprite's creation flags
};

using Sprite3DHandle = std::intptr_t;  // the record's address; 0 = failure

// The 3D sprites, made by InitSprite3D; null before and after FreeAllSprites3D.
extern ObjectRegistry* Sprite3DRegistry;

// 1 when the display object offers the 3D interface (InitSprite runs first), else 0.
std::int32_t InitSprite3D();
// 0 when the sprite does not exist or was not made with the texture flag; a 3D sprite
// already under the number is then left as it was.
Sprite3DHandle CreateSprite3D(ObjectNumber number, ObjectNumber sprite);
void FreeSprite3D(ObjectNumber sprite3d);  // lets go of the texture's reference
// The library's end step: frees every 3D sprite and lets go of the 3D interface (the device
// goes with the screen); nothing when InitSprite3D never ran.
void FreeAllSprites3D();
// Alpha's low 8 bits become every vertex's alpha.
void DisplaySprite3D(ObjectNumber sprite3d, std::int32_t x, std::int32_t y, std::int32_t alpha = 255);
void ZoomSprite3D(ObjectNumber sprite3d, std::int32_t width, std::int32_t height);
// Clockwise on screen for positive degrees; mode 0 absolute, else relative to the accumulated angle.
void RotateSprite3D(ObjectNumber sprite3d, std::int32_t angle, std::int32_t mode);
// 1 when a scene was begun; the device is made on first use and after the screen was reopened.
std::int32_t Start3D();
void Stop3D();
// Platform blend-factor numbers; nothing before the first Start3D made a device.
void Sprite3DBlendingMode(std::int32_t source, std::int32_t destination);

Sprite3DRecord* FindSprite3D(ObjectNumber sprite3d);  // null when there is no such 3D sprite
platform::Direct3DDevice* Sprite3DDevice();           // the device while one exists
