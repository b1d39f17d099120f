#pragma once
// The rasteriser benchmark's frame: what the run-time draws, in the order it draws it, so that
// the project, the reference and the SDL2 peer all draw the same thing.
#include <cstdint>
#include <vector>

#include "platform/display/surface.h"
#include "platform/raster/raster_state.h"
#include "video/sprite.h"
#include "video/sprite3d.h"

constexpr std::int32_t kWidth = 800, kHeight = 600;

// One 3D sprite draw of the frame: the run-time calls, and the quad they produce.
struct Draw {
    Sprite3DHandle sprite;
    std::int32_t width, height, angle;  // angle < 0: not rotated
    std::int32_t x, y, alpha;
    platform::TLVertex quad[4];
};

struct Blit {
    SpriteHandle sprite;
    std::int32_t y;
};

struct Scene {
    std::vector<SpriteHandle> textures;  // three flame kinds, the burst glow, the stage picture
    std::vector<Blit> blits;             // band, background (under the 3D phase), logo (over it)
    std::vector<Draw> draws;
};

inline platform::Surface* SurfaceOf(SpriteHandle sprite) {
    return static_cast<platform::Surface*>(FindSprite(sprite)->surface);
}
