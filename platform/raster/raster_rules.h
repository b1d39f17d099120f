#pragma once
// The rules every path of the software rasteriser follows, stated once in exact arithmetic.
// The reference rasteriser applies them pixel by pixel; the fast one must produce the same
// pixels (tests compare both on seeded quads).
//
// - Vertices snap to 1/256 pixel; texture coordinates (tu·W, tv·H) to 1/65536 texel.
// - Pixel centres sit at integer coordinates. A centre is drawn when it lies inside the
//   triangle, or exactly on a top or left edge (shared edges are drawn once).
// - Triangles are wound clockwise on screen (y down) after culling; counter-clockwise ones
//   are culled by default.
// - The sample of a pixel is the exact barycentric interpolation of the vertex texture
//   coordinates at its centre (a rational number); point sampling takes floor(u·W) and
//   floor(v·H), wrapped, so u = 1.0 reads texel 0. When the rhw values differ, the sample
//   is perspective-correct, computed in double by one shared function.
// - Linear filtering (when the state asks for it: MAGFILTER where the triangle's texel area
//   is at most its pixel area, else MINFILTER) takes the 2×2 texels around (u·W − ½, v·H − ½)
//   with weights in 1/256 steps of the floored fraction, rounding once; keyed texels weigh in
//   as transparent black, and a pixel whose weighted texels are all keyed is not drawn.
//   Clamp addressing holds texel indices to [0, size − 1] instead of wrapping them.
// - Colour = texel × diffuse per 8-bit channel with one rounding, (a·b + 127) / 255.
// - Blending: out = src·SrcFactor + dst·DstFactor, rounded once, saturated at 255.
#include <cstdint>

#include "platform/display/surface.h"
#include "platform/raster/raster_state.h"

namespace platform::raster {

using Int128 = __int128;

constexpr std::int64_t kSubpixel = 256;    // vertex grid, per pixel
constexpr std::int64_t kTexelOne = 65536;  // texture coordinate grid, per texel
// Positions beyond this many pixels are cut away first (raster_clip.h); texture coordinates
// beyond this many texels drop the triangle: the exact sums then no longer fit the integer
// widths used.
constexpr double kGuardBand = 8192.0;
constexpr double kTexelRange = 32768.0;

struct Vertex {
    std::int64_t x;  // 1/256 pixel
    std::int64_t y;
    std::int64_t u;  // tu·W in 1/65536 texel
    std::int64_t v;  // tv·H
    float rhw;
    std::uint32_t color;  // ARGB diffuse
};

// False for a position or texture coordinate outside the ranges above (or not a number).
// Without a texture (width 0) the texture coordinates are not used and read 0.
bool SnapVertex(const TLVertex& in, std::int32_t textureWidth, std::int32_t textureHeight, Vertex* out);

// E(px, py) = stepX·px + stepY·py + c at the centre of pixel (px, py); positive inside.
struct Edge {
    std::int64_t stepX;
    std::int64_t stepY;
    std::int64_t c;
    std::int64_t bias;  // 1 on a top or left edge, so that E + bias > 0 also takes E == 0
};

struct Triangle {
    Vertex v[3];        // clockwise on screen
    Edge edge[3];       // edge[i] lies opposite v[i]: the sum of the three is area everywhere
    std::int64_t area;  // twice the area in 1/65536 pixel², > 0
    std::int32_t left, top, right,
        bottom;   // pixels that may be covered, within the target; right/bottom exclusive
    bool affine;  // every rhw equal
    bool flat;    // every colour equal
};

// False when the triangle draws nothing: culled, degenerate, or outside the width × height target.
bool SetUpTriangle(const Vertex& a, const Vertex& b, const Vertex& c, std::uint32_t cullMode,
                   std::int32_t width, std::int32_t height, Triangle* out);

inline std::int64_t EdgeAt(const Edge& e, std::int32_t px, std::int32_t py) {
    return e.stepX * px + e.stepY * py + e.c;
}

inline bool Covers(const Triangle& t, std::int32_t px, std::int32_t py) {
    return EdgeAt(t.edge[0], px, py) + t.edge[0].bias > 0 && EdgeAt(t.edge[1], px, py) + t.edge[1].bias > 0 &&
           EdgeAt(t.edge[2], px, py) + t.edge[2].bias > 0;
}

// floor(n / d) for d > 0.
std::int64_t FloorDiv(Int128 n, std::int64_t d);
inline std::int32_t Wrap(std::int64_t i, std::int32_t size) {
    std::int64_t r = i % size;
    return static_cast<std::int32_t>(r < 0 ? r + size : r);
}

struct TexelPosition {
    std::int32_t column;
    std::int32_t row;
};
// The texel point-sampled at the centre of a covered pixel of a width × height texture.
TexelPosition SampleTexel(const Triangle& t, std::int32_t px, std::int32_t py, std::int32_t width,
                          std::int32_t height);
// The perspective-correct sample, used whenever the rhw values differ.
TexelPosition PerspectiveTexel(const Triangle& t, std::int32_t px, std::int32_t py, std::int32_t width,
                               std::int32_t height);
// True when the state samples in any way other than point sampling with wrapping: the pixel
// then takes its texel colour from FilteredTexel.
bool FilteredSampling(const RasterState& state);
// Whether the triangle's texel area is at most its pixel area (the magnification filter applies).
bool Magnifies(const Triangle& t);
// Diffuse colour (ARGB) at a covered pixel: each channel interpolated, rounded half up.
std::uint32_t DiffuseAt(const Triangle& t, std::int32_t px, std::int32_t py);

// 8-bit channels.
struct Colour4 {
    std::uint32_t r;
    std::uint32_t g;
    std::uint32_t b;
    std::uint32_t a;
};

inline std::uint32_t Mul255(std::uint32_t a, std::uint32_t b) { return (a * b + 127) / 255; }

std::uint32_t ReadTexel(const Surface& texture, std::int32_t column, std::int32_t row);
// A texel matching the texture's source key (significant bits only), when it has one.
bool TexelKeyed(const Surface& texture, std::uint32_t raw);
// Channels widened to 8 bits; alpha 255 without an alpha channel; 8-bit texels through the
// texture's palette, else the target's, else a grey ramp.
Colour4 TexelColour(const Surface& texture, std::uint32_t raw, const Surface& target);

// The texel colour at a covered pixel under the state's filters and addressing; false when
// the colour key drops the pixel.
bool FilteredTexel(const RasterState& state, const Triangle& t, std::int32_t px, std::int32_t py,
                   Colour4* out);

// The texture stage: colour = texel × diffuse; alpha chosen by the alpha operation.
Colour4 StageOutput(Colour4 texel, std::uint32_t diffuse, std::uint32_t alphaOp);

// The blend factor pair in force: BOTHSRCALPHA and BOTHINVSRCALPHA (in either state) set
// both; an unknown source factor reads ONE, an unknown destination factor ZERO.
struct BlendPair {
    std::uint32_t source;
    std::uint32_t destination;
};
BlendPair ResolveBlend(std::uint32_t srcBlend, std::uint32_t destBlend);
std::uint32_t BlendFactor(std::uint32_t factor, int channel, Colour4 src, Colour4 dst);  // channel 3 is alpha
Colour4 Blend(BlendPair pair, Colour4 src, Colour4 dst);

// Target pixels. A target without alpha reads alpha 255 and never stores one; the unused
// byte of a 32-bit pixel is written 0. 8-bit targets store the nearest palette entry.
Colour4 ReadTarget(const Surface& target, const std::uint8_t* pixel);
void WriteTarget(const Surface& target, std::uint8_t* pixel, Colour4 colour);

// One fragment through stage, blending and the store (the key test comes before).
void ShadeFragment(const RasterState& state, Colour4 texel, std::uint32_t diffuse, std::uint8_t* pixel);

}  // namespace platform::raster
