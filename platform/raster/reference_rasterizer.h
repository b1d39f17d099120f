#pragma once
// The plain rasteriser: every candidate pixel of every triangle goes through the rules of
// raster_rules.h one at a time. Slow and obviously right; the fast rasteriser is tested and
// measured against it.
#include <cstdint>

#include "platform/raster/raster_state.h"

namespace platform {

// Draws a triangle strip of count vertices into state.target.
void ReferenceDrawStrip(const RasterState& state, const TLVertex* vertices, std::uint32_t count);

}  // namespace platform
