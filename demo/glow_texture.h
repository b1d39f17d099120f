#pragma once
// The glow texture shared by the fires and the burst: a 64x64 texture sprite, black (and so
// transparent under the default colour key) but for a disc of radius 7 at (32, 32) that is
// brightest in the middle.
#include <cstdint>

#include "platform/raster/raster_state.h"
#include "runtime/colour.h"
#include "video/sprite.h"

// Glows add light: the source weighted by its alpha, added to what is there. Afterwards the
// burst leaves the device blending by the inverse of the destination's alpha.
constexpr std::int32_t kGlowSource = platform::D3DBLEND_SRCALPHA;
constexpr std::int32_t kGlowDestination = platform::D3DBLEND_ONE;
constexpr std::int32_t kAfterBurstDestination = platform::D3DBLEND_INVDESTALPHA;

// Colour of the disc at intensity i (7 at the centre, falling to 0 at the edge).
using GlowColour = Colour (*)(float intensity);

// Rounds a component to the nearest integer, ties to even.
std::int32_t GlowLevel(float value);

// The sprite, or 0 when it or its drawing could not be made.
SpriteHandle MakeGlowSprite(GlowColour colour);
