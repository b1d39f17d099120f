#pragma once
// Triangles that reach beyond the guard band: cut to the band before snapping, so a vertex
// far off screen no longer drops the whole triangle. Both rasterisers snap through here, so
// they see the same pieces.
#include <cstdint>

#include "platform/raster/raster_rules.h"

namespace platform::raster {

// A triangle cut by the band's four sides has at most seven corners: five fan pieces.
constexpr int kMaxPieces = 5;

// Snaps the triangle a, b, c; one with a position beyond the guard band is first cut to the
// band, and the pieces, fanned from the first corner, keep its winding. Position and
// texture coordinates are interpolated along the cut edges (perspective-correct when the rhw
// values differ), diffuse and specular channels linearly. Returns the pieces written to out:
// 0 when nothing is left or a value is not finite.
int SnapTriangle(const TLVertex& a, const TLVertex& b, const TLVertex& c, std::int32_t textureWidth,
                 std::int32_t textureHeight, Vertex (&out)[kMaxPieces][3]);

}  // namespace platform::raster
