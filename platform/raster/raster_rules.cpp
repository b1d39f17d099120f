/*
 * Holds the integer rules every rasteriser follows. SnapVertex moves positions and texture
 * coordinates to fixed point, and SetUpTriangle orients a snapped triangle clockwise, builds the
 * edge of each side and clamps its pixel bounds to the target. At each pixel the edge values
 * weight the vertices. SampleTexel uses exact 128-bit sums for affine triangles and doubles for
 * perspective ones, while FilteredTexel adds bilinear filtering and clamping. DiffuseAt
 * interpolates the vertex colours. ShadeFragment then applies the texture stage, optionally blends
 * with the current pixel, and writes the result in the target's format.
 */
#include "platform/raster/raster_rules.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

namespace platform::raster {

namespace {

bool Snap(double value, double scale, double limit, std::int64_t* out) {
    // The scaled value rounds to nearest with ties to even, so a scaled 2.5 gives 2 and 3.5 gives
    // 4.
    if (!(std::fabs(value) <= limit)) return false;  // also refuses NaN
    // Adding and taking away 1.5·2^52 rounds to the nearest integer, ties to even, for
    // magnitudes below 2^51; the value here stays below 2^31.
    constexpr double kRounder = 6755399441055744.0;
    double shifted = value * scale + kRounder;
    *out = static_cast<std::int64_t>(shifted - kRounder);
    return true;
}

// Edge a→b of a clockwise triangle: top when horizontal going right, left when going up.
Edge MakeEdge(const Vertex& a, const Vertex& b) {
    std::int64_t dx = b.x - a.x, dy = b.y - a.y;
    // For example, an edge from (0, 0) to (16, 0) has dy = 0 and dx > 0, so it is a top edge and
    // gets 1.
    bool topLeft = (dy == 0 && dx > 0) || dy < 0;
    return {-dy * kSubpixel, dx * kSubpixel, dy * a.x - dx * a.y, topLeft ? 1 : 0};
}

std::int32_t ClampPixel(std::int64_t value, std::int32_t size) {
    // The range is 0 to size inclusive, because right and bottom are exclusive ends.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, size));
}

// This is the ceiling of fixed / kSubpixel through a negated floor: kSubpixel + 1 gives 2, and
// exactly kSubpixel gives 1.
std::int64_t CeilSub(std::int64_t fixed) { return -FloorDiv(-fixed, kSubpixel); }

// Follows the same widening rule as UnpackChannel in the pixel-format code.
std::uint32_t Widen(std::uint32_t pixel, std::uint32_t mask) {
    if (!mask) return 0;
    int bits = std::popcount(mask);
    std::uint32_t value = (pixel & mask) >> std::countr_zero(mask);
    if (bits >= 8) return value >> (bits - 8);
    std::uint32_t widened = 0;
    for (int filled = 0; filled < 8; filled += bits) widened = (widened << bits) | value;  // repeat the bits
    return (widened >> ((bits - 8 % bits) % bits)) & 255;
}

std::uint32_t Narrow(std::uint32_t value8, std::uint32_t mask) {
    if (!mask) return 0;
    int bits = std::popcount(mask);
    // Wider masks get the 8-bit value shifted up with zero low bits; narrower ones keep its top
    // bits.
    std::uint32_t value = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
    return (value << std::countr_zero(mask)) & mask;
}

// Palette entries hold red in the low byte, and the alpha of a palette colour is always 255.
Colour4 Entry(std::uint32_t colour) { return {colour & 255, (colour >> 8) & 255, (colour >> 16) & 255, 255}; }

Colour4 PaletteColour(const Palette* palette, std::uint32_t index) {
    // Without a palette the index is shown as a grey of that level.
    if (!palette) return {index, index, index, 255};
    return Entry(palette->Entries()[index & 255]);
}

std::uint32_t NearestIndex(const Palette* palette, Colour4 c) {
    std::uint32_t best = 0, bestDistance = std::numeric_limits<std::uint32_t>::max();
    for (std::uint32_t i = 0; i < 256; ++i) {
        Colour4 e = PaletteColour(palette, i);
        // When x < y the difference wraps, but its square modulo 2^32 still equals (y − x)².
        auto d = [](std::uint32_t x, std::uint32_t y) { return (x - y) * (x - y); };
        std::uint32_t distance = d(e.r, c.r) + d(e.g, c.g) + d(e.b, c.b);
        // Alpha is ignored, and the strict comparison keeps the first index among equally near
        // entries.
        if (distance < bestDistance) best = i, bestDistance = distance;
    }
    return best;
}

}  // namespace

bool SnapVertex(const TLVertex& in, std::int32_t textureWidth, std::int32_t textureHeight, Vertex* out) {
    // tu·W·65536 is exact in double: a float's 24 bits times at most 30 more.
    double u = double(in.tu) * textureWidth, v = double(in.tv) * textureHeight;
    out->rhw = in.rhw;
    out->color = in.color;
    out->u = out->v = 0;
    // A width of zero means the triangle is untextured, so u and v stay 0 and are not
    // range-checked.
    bool texelsFit = textureWidth == 0 ||
                     (Snap(u, kTexelOne, kTexelRange, &out->u) && Snap(v, kTexelOne, kTexelRange, &out->v));
    return texelsFit && Snap(in.sx, kSubpixel, kGuardBand, &out->x) &&
           Snap(in.sy, kSubpixel, kGuardBand, &out->y);
}

bool SetUpTriangle(const Vertex& a, const Vertex& b, const Vertex& c, std::uint32_t cullMode,
                   std::int32_t width, std::int32_t height, Triangle* out) {
    Triangle& t = *out;
    t.v[0] = a, t.v[1] = b, t.v[2] = c;
    // Twice the signed area in subpixel units. Since y grows downward, a positive value is
    // clockwise.
    t.area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (t.area == 0) return false;
    bool clockwise = t.area > 0;
    // D3DCULL_CW removes clockwise triangles, and any mode other than CW or NONE removes
    // counter-clockwise ones.
    if (cullMode == D3DCULL_CW ? clockwise : (cullMode != D3DCULL_NONE && !clockwise)) return false;
    // Swapping two vertices makes every triangle clockwise, so the area and the weights used at
    // each pixel are positive.
    if (!clockwise) {
        std::swap(t.v[1], t.v[2]);
        t.area = -t.area;
    }
    // Edge i is the side opposite vertex i, so its value weights vertex i in the sampling and
    // DiffuseAt sums.
    for (int i = 0; i < 3; ++i) t.edge[i] = MakeEdge(t.v[(i + 1) % 3], t.v[(i + 2) % 3]);
    auto [minX, maxX] = std::minmax({a.x, b.x, c.x});
    auto [minY, maxY] = std::minmax({a.y, b.y, c.y});
    // A box from 1.5 to 3.0 pixels gives left = ceil(1.5) = 2 and right = floor(3.0) + 1 = 4.
    t.left = ClampPixel(CeilSub(minX), width);
    t.right = ClampPixel(FloorDiv(maxX, kSubpixel) + 1, width);
    t.top = ClampPixel(CeilSub(minY), height);
    t.bottom = ClampPixel(FloorDiv(maxY, kSubpixel) + 1, height);
    t.affine = a.rhw == b.rhw && a.rhw == c.rhw;
    t.flat = a.color == b.color && a.color == c.color;
    // The triangle is still written to out when the clamped box is empty and false is returned.
    return t.left < t.right && t.top < t.bottom;
}

std::int64_t FloorDiv(Int128 n, std::int64_t d) {
    // A double estimate, then exact integer corrections.
    auto q = static_cast<std::int64_t>(std::floor(static_cast<double>(n) / static_cast<double>(d)));
    while (Int128(q) * d > n) --q;
    while (Int128(q + 1) * d <= n) ++q;
    return q;
}

TexelPosition SampleTexel(const Triangle& t, std::int32_t px, std::int32_t py, std::int32_t width,
                          std::int32_t height) {
    // The affine path divides the weighted coordinate sums exactly by area · kTexelOne and floors
    // the result to a whole texel.
    if (!t.affine) return PerspectiveTexel(t, px, py, width, height);
    Int128 u = 0, v = 0;
    for (int i = 0; i < 3; ++i) {
        std::int64_t e = EdgeAt(t.edge[i], px, py);
        u += Int128(e) * t.v[i].u;
        v += Int128(e) * t.v[i].v;
    }
    std::int64_t denominator = t.area * kTexelOne;
    return {Wrap(FloorDiv(u, denominator), width), Wrap(FloorDiv(v, denominator), height)};
}

TexelPosition PerspectiveTexel(const Triangle& t, std::int32_t px, std::int32_t py, std::int32_t width,
                               std::int32_t height) {
    double u = 0, v = 0, w = 0;
    for (int i = 0; i < 3; ++i) {
        // Each edge weight is scaled by the vertex's rhw, and dividing by their sum w gives the
        // perspective-correct coordinate.
        double e = double(EdgeAt(t.edge[i], px, py)) * double(t.v[i].rhw);
        u += e * double(t.v[i].u);
        v += e * double(t.v[i].v);
        w += e;
    }
    u = std::floor(u / w / double(kTexelOne));
    v = std::floor(v / w / double(kTexelOne));
    // A vertex with rhw 0 or below can leave no finite sample: texel 0 then.
    auto whole = [](double x) { return std::isfinite(x) && std::fabs(x) < 1e15 ? std::int64_t(x) : 0; };
    return {Wrap(whole(u), width), Wrap(whole(v), height)};
}

namespace {

// floor(256·u·W − offset) and the same for v, in 1/256 texel, at a pixel centre.
struct FixedSample {
    std::int64_t u;
    std::int64_t v;
};

// An offset of 128 shifts the sample back half a texel, so >> 8 gives the first texel of the 2×2
// block and & 255 its fraction. For example, u = 3.75 texels gives 960 − 128 = 832, so i0 = 3 and
// fu = 64.
FixedSample SampleFixed(const Triangle& t, std::int32_t px, std::int32_t py, std::int64_t offset) {
    if (t.affine) {
        Int128 u = 0, v = 0;
        for (int i = 0; i < 3; ++i) {
            std::int64_t e = EdgeAt(t.edge[i], px, py);
            u += Int128(e) * t.v[i].u;
            v += Int128(e) * t.v[i].v;
        }
        const std::int64_t denominator = t.area * kTexelOne;
        return {FloorDiv(256 * u - Int128(offset) * denominator, denominator),
                FloorDiv(256 * v - Int128(offset) * denominator, denominator)};
    }
    double u = 0, v = 0, w = 0;
    for (int i = 0; i < 3; ++i) {
        double e = double(EdgeAt(t.edge[i], px, py)) * double(t.v[i].rhw);
        u += e * double(t.v[i].u);
        v += e * double(t.v[i].v);
        w += e;
    }
    auto fixed = [&](double x) {
        double f = std::floor(x / w / double(kTexelOne) * 256.0 - double(offset));
        return std::isfinite(f) && std::fabs(f) < 1e15 ? std::int64_t(f) : 0;
    };
    return {fixed(u), fixed(v)};
}

std::int32_t Address(std::int64_t i, std::int32_t size, bool clamp) {
    // Clamping keeps the index within 0 to size − 1; otherwise it wraps.
    return clamp ? static_cast<std::int32_t>(std::clamp<std::int64_t>(i, 0, size - 1)) : Wrap(i, size);
}

}  // namespace

// Point sampling with wrap on both axes skips this path and uses SampleTexel.
bool FilteredSampling(const RasterState& s) {
    return s.texture &&
           (s.magFilter == D3DTFG_LINEAR || s.minFilter == D3DTFN_LINEAR || s.clampU || s.clampV);
}

bool Magnifies(const Triangle& t) {
    const Vertex &a = t.v[0], &b = t.v[1], &c = t.v[2];
    // The absolute cross product of the texture-coordinate deltas is compared with the screen area
    // times kTexelOne. At or below that the triangle counts as magnified and MAGFILTER applies;
    // above it MINFILTER applies.
    Int128 texels = Int128(b.u - a.u) * (c.v - a.v) - Int128(c.u - a.u) * (b.v - a.v);
    if (texels < 0) texels = -texels;
    return texels <= Int128(t.area) * kTexelOne;
}

bool FilteredTexel(const RasterState& s, const Triangle& t, std::int32_t px, std::int32_t py, Colour4* out) {
    const Surface& texture = *s.texture;
    const std::int32_t w = texture.Width(), h = texture.Height();
    const bool linear = Magnifies(t) ? s.magFilter == D3DTFG_LINEAR : s.minFilter == D3DTFN_LINEAR;
    if (!linear) {
        const FixedSample f = SampleFixed(t, px, py, 0);
        const std::uint32_t raw =
            ReadTexel(texture, Address(f.u >> 8, w, s.clampU), Address(f.v >> 8, h, s.clampV));
        // A keyed point sample yields no colour.
        if (s.colorKey && TexelKeyed(texture, raw)) return false;
        *out = TexelColour(texture, raw, *s.target);
        return true;
    }
    const FixedSample f = SampleFixed(t, px, py, 128);
    const std::int64_t i0 = f.u >> 8, j0 = f.v >> 8;
    const std::uint32_t fu = std::uint32_t(f.u & 255), fv = std::uint32_t(f.v & 255);
    // The weights sum to 65536. With fu = 64 and fv = 0 they are 49152 and 16384, so three
    // quarters comes from texel i0, and the sums start at 32768 so that >> 16 rounds to nearest.
    const std::uint32_t weights[4] = {(256 - fu) * (256 - fv), fu * (256 - fv), (256 - fu) * fv, fu * fv};
    std::uint32_t sum[4] = {32768, 32768, 32768, 32768};
    bool seen = false;
    for (int k = 0; k < 4; ++k) {
        // A zero weight skips the read, so a zero fraction touches only one column or row.
        if (weights[k] == 0) continue;
        const std::uint32_t raw =
            ReadTexel(texture, Address(i0 + (k & 1), w, s.clampU), Address(j0 + (k >> 1), h, s.clampV));
        if (s.colorKey && TexelKeyed(texture, raw)) continue;  // transparent black
        const Colour4 c = TexelColour(texture, raw, *s.target);
        sum[0] += weights[k] * c.r, sum[1] += weights[k] * c.g, sum[2] += weights[k] * c.b,
            sum[3] += weights[k] * c.a;
        seen = true;
    }
    // Keyed texels still count in the weight total as black with zero alpha, so partly keyed
    // samples darken and fade; only a sample with every read texel keyed yields nothing.
    if (!seen) return false;
    *out = {sum[0] >> 16, sum[1] >> 16, sum[2] >> 16, sum[3] >> 16};
    return true;
}

std::uint32_t DiffuseAt(const Triangle& t, std::int32_t px, std::int32_t py) {
    if (t.flat) return t.v[0].color;
    std::int64_t e[3];
    for (int i = 0; i < 3; ++i) e[i] = EdgeAt(t.edge[i], px, py);
    std::uint32_t colour = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        std::int64_t sum = 0;
        for (int i = 0; i < 3; ++i) sum += e[i] * std::int64_t((t.v[i].color >> shift) & 255);
        // floor((2·sum + area) / (2·area)) rounds sum / area to nearest with halves up, so a ratio
        // of 2.5 becomes 3.
        colour |= std::uint32_t(FloorDiv(2 * Int128(sum) + t.area, 2 * t.area)) << shift;
    }
    return colour;
}

std::uint32_t ReadTexel(const Surface& texture, std::int32_t column, std::int32_t row) {
    std::uint32_t bpp = BytesPerPixel(texture.Format());
    // The column and row must lie inside the texture; Address and Wrap ensure this for the
    // samplers here.
    return ReadPixel(texture.Pixels() + std::size_t(row) * texture.Pitch() + std::size_t(column) * bpp, bpp);
}

bool TexelKeyed(const Surface& texture, std::uint32_t raw) {
    if (!texture.HasSourceKey()) return false;
    std::uint32_t mask = SignificantBits(texture.Format());
    std::uint32_t low = texture.SourceKey().low & mask, high = texture.SourceKey().high & mask;
    // One unsigned comparison tests low ≤ raw ≤ high. With low 10 and high 20, raw 15 gives 5 ≤ 10
    // and is keyed, while raw 5 wraps to a huge value and is not.
    return (raw & mask) - low <= high - low;
}

Colour4 TexelColour(const Surface& texture, std::uint32_t raw, const Surface& target) {
    const PixelFormat& f = texture.Format();
    if (f.flags & DDPF_PALETTEINDEXED8) {
        const Palette* palette =
            texture.AttachedPalette() ? texture.AttachedPalette() : target.AttachedPalette();
        return PaletteColour(palette, raw);
    }
    return {Widen(raw, f.redMask), Widen(raw, f.greenMask), Widen(raw, f.blueMask),
            f.alphaMask ? Widen(raw, f.alphaMask) : 255};
}

Colour4 StageOutput(Colour4 texel, std::uint32_t diffuse, std::uint32_t alphaOp) {
    // Diffuse is packed with alpha in the top byte and blue in the low byte, unlike palette
    // entries.
    std::uint32_t da = diffuse >> 24, dr = (diffuse >> 16) & 255, dg = (diffuse >> 8) & 255,
                  db = diffuse & 255;
    // Colour is always modulated. SELECTARG1 and any unlisted operation keep the texel alpha.
    std::uint32_t a = alphaOp == D3DTOP_SELECTARG2 ? da
                      : alphaOp == D3DTOP_MODULATE ? Mul255(texel.a, da)
                                                   : texel.a;
    return {Mul255(texel.r, dr), Mul255(texel.g, dg), Mul255(texel.b, db), a};
}

BlendPair ResolveBlend(std::uint32_t srcBlend, std::uint32_t destBlend) {
    // A BOTH factor in either slot sets the whole pair, and the source slot is checked first.
    for (std::uint32_t both : {srcBlend, destBlend}) {
        if (both == D3DBLEND_BOTHSRCALPHA) return {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
        if (both == D3DBLEND_BOTHINVSRCALPHA) return {D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA};
    }
    auto known = [](std::uint32_t f) { return f >= D3DBLEND_ZERO && f <= D3DBLEND_SRCALPHASAT; };
    // A factor outside the ZERO to SRCALPHASAT range falls back to ONE for the source and ZERO for
    // the destination.
    return {known(srcBlend) ? srcBlend : D3DBLEND_ONE, known(destBlend) ? destBlend : D3DBLEND_ZERO};
}

std::uint32_t BlendFactor(std::uint32_t factor, int channel, Colour4 src, Colour4 dst) {
    const std::uint32_t s[4] = {src.r, src.g, src.b, src.a}, d[4] = {dst.r, dst.g, dst.b, dst.a};
    switch (factor) {
        case D3DBLEND_ZERO:
            return 0;
        case D3DBLEND_SRCCOLOR:
            return s[channel];
        case D3DBLEND_INVSRCCOLOR:
            return 255 - s[channel];
        case D3DBLEND_SRCALPHA:
            return src.a;
        case D3DBLEND_INVSRCALPHA:
            return 255 - src.a;
        case D3DBLEND_DESTALPHA:
            return dst.a;
        case D3DBLEND_INVDESTALPHA:
            return 255 - dst.a;
        case D3DBLEND_DESTCOLOR:
            return d[channel];
        case D3DBLEND_INVDESTCOLOR:
            return 255 - d[channel];
        case D3DBLEND_SRCALPHASAT:
            // The colour channels take the lesser of source alpha and inverse destination alpha;
            // the alpha channel takes 255.
            return channel == 3 ? 255 : std::min(src.a, 255 - dst.a);
        default:
            return 255;  // ONE
    }
}

Colour4 Blend(BlendPair pair, Colour4 src, Colour4 dst) {
    const std::uint32_t s[4] = {src.r, src.g, src.b, src.a}, d[4] = {dst.r, dst.g, dst.b, dst.a};
    std::uint32_t out[4];
    for (int c = 0; c < 4; ++c) {
        std::uint32_t sum =
            s[c] * BlendFactor(pair.source, c, src, dst) + d[c] * BlendFactor(pair.destination, c, src, dst);
        // Dividing by 255 with +127 rounds to nearest: source 200 at alpha 128 over destination
        // 100 with SRCALPHA and INVSRCALPHA gives (25600 + 12700 + 127) / 255 = 150.
        out[c] = std::min<std::uint32_t>(255, (sum + 127) / 255);
    }
    return {out[0], out[1], out[2], out[3]};
}

Colour4 ReadTarget(const Surface& target, const std::uint8_t* pixel) {
    const PixelFormat& f = target.Format();
    std::uint32_t raw = ReadPixel(pixel, BytesPerPixel(f));
    // Indexed targets use only their own palette.
    if (f.flags & DDPF_PALETTEINDEXED8) return PaletteColour(target.AttachedPalette(), raw);
    return {Widen(raw, f.redMask), Widen(raw, f.greenMask), Widen(raw, f.blueMask),
            f.alphaMask ? Widen(raw, f.alphaMask) : 255};
}

void WriteTarget(const Surface& target, std::uint8_t* pixel, Colour4 c) {
    const PixelFormat& f = target.Format();
    // An indexed target stores the nearest palette index. Otherwise a zero alpha mask makes Narrow
    // drop the alpha.
    std::uint32_t raw = (f.flags & DDPF_PALETTEINDEXED8)
                            ? NearestIndex(target.AttachedPalette(), c)
                            : Narrow(c.r, f.redMask) | Narrow(c.g, f.greenMask) | Narrow(c.b, f.blueMask) |
                                  Narrow(c.a, f.alphaMask);
    WritePixel(pixel, BytesPerPixel(f), raw);
}

void ShadeFragment(const RasterState& state, Colour4 texel, std::uint32_t diffuse, std::uint8_t* pixel) {
    // The order is texture stage first, then an optional blend against the pixel already there,
    // then the write. Without blending the pixel is overwritten.
    Colour4 out = StageOutput(texel, diffuse, state.alphaOp);
    if (state.blend)
        out = Blend(ResolveBlend(state.srcBlend, state.destBlend), out, ReadTarget(*state.target, pixel));
    WriteTarget(*state.target, pixel, out);
}

}  // namespace platform::raster
