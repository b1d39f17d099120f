#pragma once
// The fast rasteriser: the same pixels as ReferenceDrawStrip, visiting only what can be
// written. Axis-aligned quads map columns and rows through tables and, for keyed textures,
// visit only the screen runs of unkeyed texels; other triangles walk exact row spans and
// step their texture coordinates exactly. Texels are shaded and blended by span kernels
// chosen once per draw (raster_spans.h), or pixel by pixel through the rules where no
// kernel fits (other formats, Gouraud shading, perspective). The quads' path lives in
// rasterizer_bands.cpp, the triangles' in rasterizer_triangles.cpp.
#include <cstdint>
#include <vector>

#include "platform/raster/raster_rules.h"
#include "platform/raster/raster_spans.h"
#include "platform/raster/texture_spans.h"

namespace platform {

class Rasterizer {
  public:
    // Draws a triangle strip of count vertices into state.target. Allocates only when a target
    // or texture larger than any before is used.
    void DrawStrip(const RasterState& state, const TLVertex* vertices, std::uint32_t count);

    struct Plane;

  private:
    struct Plan;
    struct Band {  // screen rows [top, bottom) from column left on, all sampling one texel row
        std::int32_t textureRow;
        std::int32_t left;
        std::int32_t top;
        std::int32_t bottom;
        bool monotone;  // the columns run one way without wrapping
    };
    struct Rectangle {  // the screen pixels [x0, x1) × [y0, y1) of an axis-aligned quad
        std::int32_t x0, x1, y0, y1;
        const TextureSpans* spans;               // when keyed
        bool monotone;                           // the columns run one way without wrapping
        std::int32_t boxLeft, boxTop, boxWidth;  // the texels sampled, when made at once
    };
    bool MakePlan(const RasterState& state, Plan* plan);
    bool DrawRectangle(const Plan& plan, const raster::Vertex (&quad)[4]);
    void DrawBand(const Plan& plan, const Band& band, std::int32_t offset, std::int32_t count, bool keyTest);
    void FetchColumnsOf(const Plan& plan, std::int32_t row, std::int32_t offset, std::int32_t count);
    void DrawTriangle(const Plan& plan, const raster::Triangle& triangle);
    void DrawTriangleSpan(const Plan& plan, const Plane& u, const Plane& v, std::int32_t x0, std::int32_t x1,
                          std::int32_t y);
    void DrawTrianglePixels(const Plan& plan, const raster::Triangle& triangle);
    bool PrepareBox(const Plan& plan, Rectangle& rectangle);
    void DrawBoxBands(const Plan& plan, const Rectangle& rectangle);
    void DrawBands(const Plan& plan, const Rectangle& rectangle, bool increasing);
    bool PrepareTexels(const Plan& plan, std::int32_t row, std::int32_t offset, std::int32_t count);
    void WriteRows(const Plan& plan, bool prepared, bool keyTest, std::int32_t offset, std::int32_t x,
                   std::int32_t top, std::int32_t bottom, std::int32_t count);
    void Reserve(std::int32_t width, std::int32_t height, std::int32_t textureWidth);

    TextureSpanCache spans_;
    std::vector<std::uint32_t> raw_;
    std::vector<std::uint32_t> source_;
    std::vector<std::uint32_t> keyed_;
    std::vector<std::int32_t> columns_;
    std::vector<std::int32_t> rows_;
    std::vector<std::int32_t> bounds_;
    std::vector<std::uint32_t> texelRaw_;
    std::vector<std::uint32_t> texelSource_;
    std::vector<std::uint32_t> texelKeyed_;
};

}  // namespace platform
