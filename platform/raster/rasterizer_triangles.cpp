// The triangle path of the fast rasteriser: exact row spans, the texture axes stepped
// exactly along them where the triangle is flat and affine, else every pixel through the rules.
#include <algorithm>
#include <numeric>

#include "platform/raster/rasterizer.h"
#include "platform/raster/rasterizer_plan.h"

namespace platform {

using namespace raster;

// A texture axis over a triangle: q(x, y) = floor((alpha + beta·x + gamma·y) / d), reduced.
struct Rasterizer::Plane {
    std::int64_t alpha;
    std::int64_t beta;
    std::int64_t gamma;
    std::int64_t d;
};

namespace {

using Plane = Rasterizer::Plane;

std::uint64_t Remainder(Int128 x, std::uint64_t d) {
    unsigned __int128 magnitude =
        x < 0 ? static_cast<unsigned __int128>(-x) : static_cast<unsigned __int128>(x);
    return static_cast<std::uint64_t>(magnitude % d);
}

bool Small(Int128 x, int bits) { return x < (Int128(1) << bits) && x > -(Int128(1) << bits); }

// The texture-coordinate sums of the rules divided by their common factor; false when they
// are still too large for the stepping in 64 bits.
bool MakePlane(const Triangle& t, bool vertical, Plane* p) {
    Int128 alpha = 0, beta = 0, gamma = 0;
    for (int i = 0; i < 3; ++i) {
        std::int64_t coordinate = vertical ? t.v[i].v : t.v[i].u;
        alpha += Int128(coordinate) * t.edge[i].c;
        beta += Int128(coordinate) * t.edge[i].stepX;
        gamma += Int128(coordinate) * t.edge[i].stepY;
    }
    const std::uint64_t d = static_cast<std::uint64_t>(t.area) * kTexelOne;
    std::uint64_t g =
        std::gcd(std::gcd(d, Remainder(alpha, d)), std::gcd(Remainder(beta, d), Remainder(gamma, d)));
    alpha /= Int128(g), beta /= Int128(g), gamma /= Int128(g);
    // |x|, |y| < 2^14 keeps alpha + beta·x + gamma·y below 2^61.
    if (!Small(alpha, 60) || !Small(beta, 45) || !Small(gamma, 45)) return false;
    *p = {static_cast<std::int64_t>(alpha), static_cast<std::int64_t>(beta), static_cast<std::int64_t>(gamma),
          static_cast<std::int64_t>(d / g)};
    return true;
}

DdaAxis PlaneAxis(const Plane& p, std::int32_t x, std::int32_t y, std::int32_t size) {
    return StartAxis(p.alpha + p.beta * x + p.gamma * y, p.beta, p.d, size);
}

// floor(n / d) for d > 0, held to a range far beyond any pixel index.
std::int64_t FloorDivClamped(Int128 n, Int128 d) {
    Int128 q = n / d;
    if (n % d != 0 && n < 0) --q;
    constexpr Int128 kLimit = Int128(1) << 40;
    return static_cast<std::int64_t>(std::clamp(q, -kLimit, kLimit));
}

// Narrows [first, last) on row y to the pixels whose q lies in [low, high).
void RestrictRow(const Plane& p, std::int32_t y, std::int64_t low, std::int64_t high, std::int64_t* first,
                 std::int64_t* last) {
    Int128 row = Int128(p.alpha) + Int128(p.gamma) * y;
    Int128 lowN = Int128(low) * p.d - row, highN = Int128(high) * p.d - row;  // q >= low: beta·x >= lowN
    if (p.beta > 0) {
        *first = std::max(*first, -FloorDivClamped(-lowN, p.beta));
        *last = std::min(*last, -FloorDivClamped(-highN, p.beta));
    } else if (p.beta < 0) {
        *first = std::max(*first, FloorDivClamped(-highN, -Int128(p.beta)) + 1);
        *last = std::min(*last, FloorDivClamped(-lowN, -Int128(p.beta)) + 1);
    } else if (lowN > 0 || highN <= 0) {
        *last = *first;
    }
}

// The pixels of row y whose centres the triangle covers, within its box.
bool RowSpan(const Triangle& t, std::int32_t y, std::int32_t* first, std::int32_t* last) {
    std::int64_t lo = t.left, hi = t.right;
    for (const Edge& e : t.edge) {
        std::int64_t k = e.stepY * y + e.c + e.bias;  // covered: stepX·x + k > 0
        if (e.stepX > 0)
            lo = std::max(lo, FloorDiv64(-k, e.stepX) + 1);
        else if (e.stepX < 0)
            hi = std::min(hi, CeilDiv64(k, -e.stepX));
        else if (k <= 0)
            return false;
    }
    *first = static_cast<std::int32_t>(lo);
    *last = static_cast<std::int32_t>(hi);
    return lo < hi;
}

// Texture coordinates of the triangle lie within one period, so every covered pixel
// samples q in [0, size].
bool OnePeriod(const Triangle& t, bool vertical, std::int32_t size) {
    for (const Vertex& v : t.v) {
        std::int64_t c = vertical ? v.v : v.u;
        if (c < 0 || c > size * kTexelOne) return false;
    }
    return true;
}

}  // namespace

void Rasterizer::DrawTriangle(const Plan& constPlan, const Triangle& t) {
    Plane u, v;
    if (!constPlan.texture || constPlan.filtered || !t.affine || !t.flat || !MakePlane(t, false, &u) ||
        !MakePlane(t, true, &v)) {
        DrawTrianglePixels(constPlan, t);
        return;
    }
    Plan plan = constPlan;
    plan.SetColour(t.v[0].color);
    const TextureSpans* spans = plan.keyed ? &spans_.Find(*plan.texture) : nullptr;
    if (spans && spans->left >= spans->right) return;
    // Within one period the unkeyed box bounds the columns (rows) that can be written; a box
    // starting at texel 0 is not used, as the sample at u = 1.0 wraps to it.
    const bool boxU = spans && spans->left > 0 && OnePeriod(t, false, plan.textureWidth);
    const bool boxV = spans && spans->top > 0 && OnePeriod(t, true, plan.textureHeight);
    for (std::int32_t y = t.top; y < t.bottom; ++y) {
        std::int32_t x0, x1;
        if (!RowSpan(t, y, &x0, &x1)) continue;
        if (boxU || boxV) {
            std::int64_t first = x0, last = x1;
            if (boxU) RestrictRow(u, y, spans->left, spans->right, &first, &last);
            if (boxV) RestrictRow(v, y, spans->top, spans->bottom, &first, &last);
            if (first >= last) continue;
            x0 = static_cast<std::int32_t>(first), x1 = static_cast<std::int32_t>(last);
        }
        DrawTriangleSpan(plan, u, v, x0, x1, y);
    }
}

void Rasterizer::DrawTriangleSpan(const Plan& plan, const Plane& u, const Plane& v, std::int32_t x0,
                                  std::int32_t x1, std::int32_t y) {
    const std::int32_t n = x1 - x0;
    DdaFetch fetch{plan.texels, plan.texturePitch, PlaneAxis(u, x0, y, plan.textureWidth),
                   PlaneAxis(v, x0, y, plan.textureHeight)};
    if (plan.textureBpp == 4) {
        plan.spans.fetchDda(&fetch, raw_.data(), n);
    } else {
        for (std::int32_t i = 0; i < n; ++i) {
            const std::uint8_t* texel = plan.texels + std::size_t(fetch.v.q) * plan.texturePitch +
                                        std::size_t(fetch.u.q) * plan.textureBpp;
            raw_[i] = ReadPixel(texel, plan.textureBpp);
            Step(fetch.u);
            Step(fetch.v);
        }
    }
    WriteRows(plan, false, plan.keyed, 0, x0, y, y + 1, n);
}

// Gouraud shading, perspective, filtering or clamping, no texture, or sums too large to step:
// every pixel of the exact row spans through the rules.
void Rasterizer::DrawTrianglePixels(const Plan& plan, const Triangle& t) {
    const Surface& target = *plan.state->target;
    const Surface* texture = plan.texture;
    for (std::int32_t y = t.top; y < t.bottom; ++y) {
        std::int32_t x0, x1;
        if (!RowSpan(t, y, &x0, &x1)) continue;
        std::uint8_t* row = plan.target + std::size_t(y) * plan.pitch;
        for (std::int32_t x = x0; x < x1; ++x) {
            Colour4 texel{255, 255, 255, 255};
            if (plan.filtered) {
                if (!FilteredTexel(*plan.state, t, x, y, &texel)) continue;
            } else if (texture) {
                TexelPosition p = SampleTexel(t, x, y, plan.textureWidth, plan.textureHeight);
                std::uint32_t raw = ReadTexel(*texture, p.column, p.row);
                if (plan.keyed && TexelKeyed(*texture, raw)) continue;
                texel = TexelColour(*texture, raw, target);
            }
            ShadeFragment(*plan.state, texel, DiffuseAt(t, x, y), row + std::size_t(x) * plan.bpp);
        }
    }
}

}  // namespace platform
