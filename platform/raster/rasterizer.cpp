/*
 * Turns one draw's states into a plan and draws a strip with it. MakePlan checks the target and
 * texture formats and the blend state to decide whether span kernels can shade the draw, fills the
 * shader's constants and grows the scratch buffers. DrawStrip then tries a four-vertex strip as
 * one rectangle, or else cuts it into triangles. WriteRows ends every span, shading texels already
 * fetched into raw_ into one or more target rows.
 */
#include "platform/raster/rasterizer.h"

#include <algorithm>

#include "platform/raster/raster_clip.h"
#include "platform/raster/rasterizer_plan.h"

namespace platform {

using namespace raster;

namespace {

// kBgr has red in bits 16 to 23 and blue in bits 0 to 7, kRgb the reverse; green is always bits 8
// to 15.
enum class Layout { kOther, kBgr, kRgb };  // the 32-bit byte orders the span kernels take

Layout LayoutOf(const PixelFormat& f) {
    if (f.bitsPerPixel != 32 || (f.flags & DDPF_PALETTEINDEXED8) || f.greenMask != 0xFF00)
        return Layout::kOther;
    if (f.alphaMask != 0 && f.alphaMask != 0xFF000000) return Layout::kOther;
    if (f.redMask == 0xFF0000 && f.blueMask == 0xFF) return Layout::kBgr;
    if (f.redMask == 0xFF && f.blueMask == 0xFF0000) return Layout::kRgb;
    return Layout::kOther;
}

// Which source factor the kernels premultiply by, for the factors they take.
bool KernelFactor(std::uint32_t factor, SourceFactor* out) {
    switch (factor) {
        case D3DBLEND_ZERO:
            *out = SourceFactor::kZero;
            return true;
        case D3DBLEND_ONE:
            *out = SourceFactor::kOne;
            return true;
        case D3DBLEND_SRCALPHA:
            *out = SourceFactor::kSrcAlpha;
            return true;
        case D3DBLEND_INVSRCALPHA:
            *out = SourceFactor::kInvSrcAlpha;
            return true;
        case D3DBLEND_SRCCOLOR:
            *out = SourceFactor::kSrcColor;
            return true;
        case D3DBLEND_INVSRCCOLOR:
            *out = SourceFactor::kInvSrcColor;
            return true;
        default:
            return false;
    }
}

// On a target without alpha (Ad = 1), the destination-alpha factors are constants.
std::uint32_t Opaque(std::uint32_t factor) {
    if (factor == D3DBLEND_DESTALPHA) return D3DBLEND_ONE;
    if (factor == D3DBLEND_INVDESTALPHA || factor == D3DBLEND_SRCALPHASAT) return D3DBLEND_ZERO;
    return factor;
}

// For a resolved pair, ONE/ONE gives kAdd with kOne, SRCALPHA/ZERO gives kCopy with kSrcAlpha, and
// a DESTCOLOR destination fails.
bool ChooseFamily(const RasterState& s, SpanShader* shader) {
    shader->invertAlpha = false;
    if (!s.blend) {
        shader->family = SpanFamily::kCopy;
        shader->factor = SourceFactor::kOne;
        return true;
    }
    BlendPair pair = ResolveBlend(s.srcBlend, s.destBlend);
    std::uint32_t source = Opaque(pair.source), destination = Opaque(pair.destination);
    if ((source == D3DBLEND_SRCALPHA && destination == D3DBLEND_INVSRCALPHA) ||
        (source == D3DBLEND_INVSRCALPHA && destination == D3DBLEND_SRCALPHA)) {
        shader->family = SpanFamily::kLerp;
        shader->invertAlpha = source == D3DBLEND_INVSRCALPHA;
        return true;
    }
    if (destination != D3DBLEND_ONE && destination != D3DBLEND_ZERO) return false;
    shader->family = destination == D3DBLEND_ONE ? SpanFamily::kAdd : SpanFamily::kCopy;
    return KernelFactor(source, &shader->factor);
}

// Exchanges bytes 0 and 2: 0x11223344 becomes 0x11443322.
std::uint32_t SwapRedBlue(std::uint32_t c) {
    return (c & 0xFF00FF00u) | ((c >> 16) & 255) | ((c & 255) << 16);
}

}  // namespace

// Buffers only grow. Span buffers take width plus kSpanPadding, rows_ one entry per row plus one,
// and the texel buffers at least kBoxTexels so that PrepareBox's whole box fits.
void Rasterizer::Reserve(std::int32_t width, std::int32_t height, std::int32_t textureWidth) {
    std::size_t span = std::size_t(width) + kSpanPadding;
    if (raw_.size() < span) {
        raw_.resize(span);
        source_.resize(span);
        keyed_.resize(span);
        columns_.resize(span);
    }
    if (rows_.size() < std::size_t(height) + 1) rows_.resize(std::size_t(height) + 1);
    std::size_t texels = std::max<std::size_t>(textureWidth, kBoxTexels) + kSpanPadding;
    if (bounds_.size() < texels) {
        bounds_.resize(texels);
        texelRaw_.resize(texels);
        texelSource_.resize(texels);
        texelKeyed_.resize(texels);
    }
}

bool Rasterizer::MakePlan(const RasterState& s, Plan* p) {
    Surface& target = *s.target;
    // Reset first, so a plan that returns false carries a default shader.
    p->shader = SpanShader{};
    if (target.Width() <= 0 || target.Height() <= 0) return false;
    p->state = &s;
    p->target = target.Pixels();
    p->pitch = target.Pitch();
    p->width = target.Width();
    p->height = target.Height();
    p->bpp = BytesPerPixel(target.Format());
    p->texture = s.texture;
    p->texels = s.texture ? s.texture->Pixels() : nullptr;
    p->texturePitch = s.texture ? s.texture->Pitch() : 0;
    // Without a texture the plan acts as a 1×1, 4-byte texture, and WriteRows shades white.
    p->textureWidth = s.texture ? s.texture->Width() : 1;
    p->textureHeight = s.texture ? s.texture->Height() : 1;
    p->textureBpp = s.texture ? BytesPerPixel(s.texture->Format()) : 4;
    if (p->textureWidth <= 0 || p->textureHeight <= 0) return false;
    p->keyed = s.colorKey && s.texture && s.texture->HasSourceKey();
    p->filtered = FilteredSampling(s);
    Layout targetLayout = LayoutOf(target.Format());
    Layout textureLayout = s.texture ? LayoutOf(s.texture->Format()) : Layout::kOther;
    SpanShader& shader = p->shader;
    // Kernels need a 32-bit target with no alpha, a texture in either byte order (so untextured
    // draws never use them), and a blend that ChooseFamily accepts.
    p->kernels = targetLayout != Layout::kOther && target.Format().alphaMask == 0 &&
                 textureLayout != Layout::kOther && ChooseFamily(s, &shader);
    // SELECTARG2 takes the diffuse alpha, MODULATE multiplies, and any other op takes the texel's.
    shader.alpha = s.alphaOp == D3DTOP_SELECTARG2 ? AlphaSource::kDiffuse
                   : s.alphaOp == D3DTOP_MODULATE ? AlphaSource::kModulate
                                                  : AlphaSource::kTexel;
    // The kernels swap texel red and blue when the target and texture byte orders differ.
    shader.swapRedBlue = targetLayout != textureLayout;
    shader.textureAlpha = s.texture && s.texture->Format().alphaMask != 0;
    // Vertex colours are ARGB, the kBgr order, so only a kRgb target needs them swapped.
    p->swapDiffuse = targetLayout == Layout::kRgb;
    if (p->keyed) {
        std::uint32_t mask = SignificantBits(s.texture->Format());
        shader.keyMask = mask;
        shader.keyLow = s.texture->SourceKey().low & mask;
        // For a key from 0x10 to 0x20 under the mask, keyLow is 0x10 and keyRange 0x10.
        shader.keyRange = (s.texture->SourceKey().high & mask) - shader.keyLow;
    }
    p->spans = ChooseSpanKernels(shader);
    Reserve(p->width, p->height, p->textureWidth);
    return true;
}

void Rasterizer::Plan::SetColour(std::uint32_t colour) {
    diffuse = colour;
    shader.diffuse = swapDiffuse ? SwapRedBlue(colour) : colour;
    // Only red, green and blue count, so 0x80FFFFFF is white.
    shader.diffuseWhite = (colour & 0xFFFFFF) == 0xFFFFFF;
}

void Rasterizer::DrawStrip(const RasterState& state, const TLVertex* vertices, std::uint32_t count) {
    if (!state.target || !vertices || count < 3) return;
    Plan plan;
    if (!MakePlan(state, &plan)) return;
    const std::int32_t tw = plan.texture ? plan.textureWidth : 0, th = plan.texture ? plan.textureHeight : 0;
    // A textured, unfiltered four-vertex strip may be one axis-aligned quad; if a vertex fails to
    // snap or DrawRectangle declines, it is drawn as two triangles below.
    if (count == 4 && plan.texture && !plan.filtered) {
        Vertex quad[4];
        bool snapped = true;
        for (int k = 0; k < 4; ++k) snapped = snapped && SnapVertex(vertices[k], tw, th, &quad[k]);
        if (snapped && DrawRectangle(plan, quad)) return;
    }
    for (std::uint32_t k = 0; k + 2 < count; ++k) {
        // Odd triangles swap their last two vertices so that every one keeps the first's winding.
        Vertex pieces[kMaxPieces][3];
        // Triangle 1 uses vertices 1, 3, 2; SnapTriangle may split one triangle into up to
        // kMaxPieces.
        const int n = SnapTriangle(vertices[k], vertices[k % 2 ? k + 2 : k + 1],
                                   vertices[k % 2 ? k + 1 : k + 2], tw, th, pieces);
        for (int i = 0; i < n; ++i) {
            Triangle t;
            // Culled or empty triangles return false and are skipped.
            if (SetUpTriangle(pieces[i][0], pieces[i][1], pieces[i][2], state.cullMode, plan.width,
                              plan.height, &t)) {
                DrawTriangle(plan, t);
            }
        }
    }
}

// Pixels [offset, offset + count) of the fetched texels, shaded into rows [top, bottom) from
// column x; prepared: the source pixels are made already.
void Rasterizer::WriteRows(const Plan& plan, bool prepared, bool keyTest, std::int32_t offset, std::int32_t x,
                           std::int32_t top, std::int32_t bottom, std::int32_t count) {
    if (plan.kernels) {
        std::uint32_t* keyed = keyTest ? keyed_.data() + offset : nullptr;
        const std::uint32_t* source = source_.data() + offset;
        if (!prepared)
            plan.spans.prepare(plan.shader, raw_.data() + offset, source_.data() + offset, keyed, count);
        auto* first = reinterpret_cast<std::uint32_t*>(plan.target + std::size_t(top) * plan.pitch) + x;
        // One span of source pixels is written into bottom − top rows, each a pitch below the
        // last.
        plan.spans.apply(source, keyed, first, plan.pitch, bottom - top, count);
        return;
    }
    // Without kernels, each row re-shades the same fetched texels pixel by pixel.
    const Surface& target = *plan.state->target;
    for (std::int32_t y = top; y < bottom; ++y) {
        std::uint8_t* row = plan.target + std::size_t(y) * plan.pitch;
        for (std::int32_t i = 0; i < count; ++i) {
            std::uint32_t raw = raw_[offset + i];
            // A keyed texel leaves its target pixel untouched.
            if (keyTest && TexelKeyed(*plan.texture, raw)) continue;
            Colour4 texel =
                plan.texture ? TexelColour(*plan.texture, raw, target) : Colour4{255, 255, 255, 255};
            ShadeFragment(*plan.state, texel, plan.diffuse, row + std::size_t(x + i) * plan.bpp);
        }
    }
}

}  // namespace platform
