#pragma once
// What the fast rasteriser's two paths share: the plan of one draw, and the exact divisions
// the band path (rasterizer_bands.cpp) and the triangle path (rasterizer_triangles.cpp) step
// their texture axes from. Only the rasteriser's own units include it.
#include <cstdint>

#include "platform/raster/rasterizer.h"

namespace platform {

struct Rasterizer::Plan {
    const RasterState* state;
    std::uint8_t* target;
    std::int32_t pitch;
    std::int32_t width;
    std::int32_t height;
    std::uint32_t bpp;
    const Surface* texture;  // null: white texels
    const std::uint8_t* texels;
    std::int32_t texturePitch;
    std::int32_t textureWidth;
    std::int32_t textureHeight;
    std::uint32_t textureBpp;
    bool keyed;     // texels matching the texture's key are dropped
    bool filtered;  // linear filtering or clamping: every pixel samples through the rules
    bool kernels;   // the span kernels shade (given one colour for the primitive)
    bool swapDiffuse;
    std::uint32_t diffuse;  // ARGB, for the pixel-by-pixel shading
    raster::SpanShader shader;
    raster::SpanKernels spans;
    // A primitive of one colour: the diffuse for pixel-by-pixel shading and for the kernels.
    void SetColour(std::uint32_t colour);
};

namespace raster {

// Unkeyed boxes up to this many texels are made into source pixels once per draw.
constexpr std::int64_t kBoxTexels = 4096;

inline std::int64_t FloorDiv64(std::int64_t n, std::int64_t d) {
    std::int64_t q = n / d;
    return n % d != 0 && (n < 0) != (d < 0) ? q - 1 : q;
}

inline std::int64_t CeilDiv64(std::int64_t n, std::int64_t d) { return -FloorDiv64(-n, d); }

// The axis at n / d stepping by step / d, its index wrapped into [0, size).
inline DdaAxis StartAxis(std::int64_t n, std::int64_t step, std::int64_t d, std::int32_t size) {
    std::int64_t q = FloorDiv64(n, d), stepQ = FloorDiv64(step, d);
    return {Wrap(q, size), n - q * d, Wrap(stepQ, size), step - stepQ * d, d, size};
}

}  // namespace raster

}  // namespace platform
