/*
 * Draws a triangle strip one pixel at a time: each consecutive triple of vertices is snapped into
 * up to kMaxPieces triangles, each piece is set up against the target's size and the cull mode,
 * and every pixel of its box is tested for coverage. A covered pixel gets its texel from the
 * filtered rule, from the nearest texel, or is white without a texture, and ShadeFragment writes
 * it with the diffuse at that pixel. Nothing is kept between calls.
 */
#include "platform/raster/reference_rasterizer.h"

#include "platform/display/surface.h"
#include "platform/raster/raster_clip.h"
#include "platform/raster/raster_rules.h"

namespace platform {

namespace {

using namespace raster;

void DrawTriangle(const RasterState& state, const Triangle& t) {
    const Surface& target = *state.target;
    const Surface* texture = state.texture;
    const std::int32_t width = texture ? texture->Width() : 1, height = texture ? texture->Height() : 1;
    const std::uint32_t bpp = BytesPerPixel(target.Format());
    // Decided once per triangle; when set it overrides the plain texture branch, and a false
    // result from FilteredTexel drops the pixel.
    const bool filtered = FilteredSampling(state);
    for (std::int32_t py = t.top; py < t.bottom; ++py) {
        // Every pixel of the box [left, right) × [top, bottom) is tested with Covers; no row spans
        // are worked out here.
        for (std::int32_t px = t.left; px < t.right; ++px) {
            if (!Covers(t, px, py)) continue;
            Colour4 texel{255, 255, 255, 255};
            if (filtered) {
                if (!FilteredTexel(state, t, px, py, &texel)) continue;
            } else if (texture) {
                TexelPosition p = SampleTexel(t, px, py, width, height);
                std::uint32_t raw = ReadTexel(*texture, p.column, p.row);
                // Keyed texels are dropped only when the state has colour keying on.
                if (state.colorKey && TexelKeyed(*texture, raw)) continue;
                texel = TexelColour(*texture, raw, target);
            }
            std::uint8_t* pixel =
                state.target->Pixels() + std::size_t(py) * target.Pitch() + std::size_t(px) * bpp;
            ShadeFragment(state, texel, DiffuseAt(t, px, py), pixel);
        }
    }
}

}  // namespace

void ReferenceDrawStrip(const RasterState& state, const TLVertex* vertices, std::uint32_t count) {
    if (!state.target || !vertices) return;
    const std::int32_t width = state.texture ? state.texture->Width() : 0;
    const std::int32_t height = state.texture ? state.texture->Height() : 0;
    // Written as k + 2 < count so that a count below 3 draws nothing instead of wrapping the
    // unsigned subtraction; for example, count 5 gives triangles at k = 0, 1 and 2.
    for (std::uint32_t k = 0; k + 2 < count; ++k) {
        // Odd triangles swap their last two vertices so that every one keeps the first's winding.
        const TLVertex& a = vertices[k];
        // For k = 1 this takes vertices 1, 3, 2.
        const TLVertex& b = vertices[k % 2 ? k + 2 : k + 1];
        const TLVertex& c = vertices[k % 2 ? k + 1 : k + 2];
        Vertex pieces[kMaxPieces][3];
        const int n = SnapTriangle(a, b, c, width, height, pieces);
        for (int i = 0; i < n; ++i) {
            Triangle t;
            // A false result (culled or empty) draws nothing for that piece.
            if (SetUpTriangle(pieces[i][0], pieces[i][1], pieces[i][2], state.cullMode, state.target->Width(),
                              state.target->Height(), &t)) {
                DrawTriangle(state, t);
            }
        }
    }
}

}  // namespace platform
