#include "platform/raster/rasterizer.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/raster/raster_clip.h"

namespace platform {

using namespace raster;

// A texture axis over a triangle: q(x, y) = floor((alpha + beta·x + gamma·y) / d), reduced.
struct Rasterizer::Plane {
    std::int64_t alpha;
    std::int64_t beta;
    std::int64_t gamma;
    std::int64_t d;
};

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
    bool keyed;    // texels matching the texture's key are dropped
    bool filtered;  // linear filtering or clamping: every pixel samples through the rules
    bool kernels;  // the span kernels shade (given one colour for the primitive)
    bool swapDiffuse;
    std::uint32_t diffuse;  // ARGB, for the pixel-by-pixel shading
    SpanShader shader;
    SpanKernels spans;
};

namespace {

using Plane = Rasterizer::Plane;

// Unkeyed boxes up to this many texels are made into source pixels once per draw.
constexpr std::int64_t kBoxTexels = 4096;

enum class Layout { kOther, kBgr, kRgb };  // the 32-bit byte orders the span kernels take

Layout LayoutOf(const PixelFormat& f) {
    if (f.bitsPerPixel != 32 || (f.flags & DDPF_PALETTEINDEXED8) || f.greenMask != 0xFF00) return Layout::kOther;
    if (f.alphaMask != 0 && f.alphaMask != 0xFF000000) return Layout::kOther;
    if (f.redMask == 0xFF0000 && f.blueMask == 0xFF) return Layout::kBgr;
    if (f.redMask == 0xFF && f.blueMask == 0xFF0000) return Layout::kRgb;
    return Layout::kOther;
}

std::int64_t FloorDiv64(std::int64_t n, std::int64_t d) {
    std::int64_t q = n / d;
    return n % d != 0 && (n < 0) != (d < 0) ? q - 1 : q;
}

std::int64_t CeilDiv64(std::int64_t n, std::int64_t d) { return -FloorDiv64(-n, d); }

std::int32_t ClampTo(std::int64_t value, std::int32_t size) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, size));
}

// Which source factor the kernels premultiply by, for the factors they take.
bool KernelFactor(std::uint32_t factor, SourceFactor* out) {
    switch (factor) {
        case D3DBLEND_ZERO: *out = SourceFactor::kZero; return true;
        case D3DBLEND_ONE: *out = SourceFactor::kOne; return true;
        case D3DBLEND_SRCALPHA: *out = SourceFactor::kSrcAlpha; return true;
        case D3DBLEND_INVSRCALPHA: *out = SourceFactor::kInvSrcAlpha; return true;
        case D3DBLEND_SRCCOLOR: *out = SourceFactor::kSrcColor; return true;
        case D3DBLEND_INVSRCCOLOR: *out = SourceFactor::kInvSrcColor; return true;
        default: return false;
    }
}

// On a target without alpha (Ad = 1), the destination-alpha factors are constants.
std::uint32_t Opaque(std::uint32_t factor) {
    if (factor == D3DBLEND_DESTALPHA) return D3DBLEND_ONE;
    if (factor == D3DBLEND_INVDESTALPHA || factor == D3DBLEND_SRCALPHASAT) return D3DBLEND_ZERO;
    return factor;
}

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

// q(i) = floor((n0 + i·step) / d), d > 0: one texture axis along one screen axis.
struct LinearMap {
    std::int64_t n0;
    std::int64_t step;
    std::int64_t d;
    std::int32_t size;
    std::int64_t At(std::int64_t i) const { return FloorDiv64(n0 + i * step, d); }
};

DdaAxis StartAxis(std::int64_t n, std::int64_t step, std::int64_t d, std::int32_t size) {
    std::int64_t q = FloorDiv64(n, d), stepQ = FloorDiv64(step, d);
    return {Wrap(q, size), n - q * d, Wrap(stepQ, size), step - stepQ * d, d, size};
}

void FillTable(const LinearMap& m, std::int32_t first, std::int32_t count, std::int32_t* table) {
    DdaAxis a = StartAxis(m.n0 + first * m.step, m.step, m.d, m.size);
    for (std::int32_t i = 0; i < count; ++i) {
        table[i] = a.q;
        Step(a);
    }
}

// True when q stays in [0, size) over [first, last): the table then needs no wrapping.
bool WithinOnePeriod(const LinearMap& m, std::int32_t first, std::int32_t last) {
    std::int64_t a = m.At(first), b = m.At(last - 1);
    return a >= 0 && a < m.size && b >= 0 && b < m.size;
}

// Narrows [first, last) to the indices whose q lies in [low, high).
void Restrict(const LinearMap& m, std::int64_t low, std::int64_t high, std::int32_t* first, std::int32_t* last) {
    std::int64_t a, b;
    if (m.step > 0) {
        a = CeilDiv64(low * m.d - m.n0, m.step);
        b = CeilDiv64(high * m.d - m.n0, m.step);
    } else if (m.step < 0) {
        a = FloorDiv64(m.n0 - high * m.d, -m.step) + 1;
        b = FloorDiv64(m.n0 - low * m.d, -m.step) + 1;
    } else {
        std::int64_t q = m.At(0);
        bool inside = q >= low && q < high;
        a = inside ? *first : 0;
        b = inside ? *last : 0;
    }
    *first = static_cast<std::int32_t>(std::clamp<std::int64_t>(a, *first, *last));
    *last = static_cast<std::int32_t>(std::clamp<std::int64_t>(b, *first, *last));
}

// For a column table monotone over [left, right): bounds[c − left] is the first index whose
// column is >= c (increasing) or < c (decreasing), so texels [a, b) map to one index range.
void MakeBounds(const std::int32_t* columns, std::int32_t n, std::int32_t left, std::int32_t right, bool increasing,
                std::int32_t* bounds) {
    std::int32_t j = 0;
    if (increasing) {
        for (std::int32_t c = left; c <= right; ++c) {
            while (j < n && columns[j] < c) ++j;
            bounds[c - left] = j;
        }
        return;
    }
    for (std::int32_t c = right; c >= left; --c) {
        while (j < n && columns[j] >= c) ++j;
        bounds[c - left] = j;
    }
}


std::uint64_t Remainder(Int128 x, std::uint64_t d) {
    unsigned __int128 magnitude = x < 0 ? static_cast<unsigned __int128>(-x) : static_cast<unsigned __int128>(x);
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
    std::uint64_t g = std::gcd(std::gcd(d, Remainder(alpha, d)), std::gcd(Remainder(beta, d), Remainder(gamma, d)));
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
        if (e.stepX > 0) lo = std::max(lo, FloorDiv64(-k, e.stepX) + 1);
        else if (e.stepX < 0) hi = std::min(hi, CeilDiv64(k, -e.stepX));
        else if (k <= 0) return false;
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

std::uint32_t SwapRedBlue(std::uint32_t c) { return (c & 0xFF00FF00u) | ((c >> 16) & 255) | ((c & 255) << 16); }

}  // namespace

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
    p->textureWidth = s.texture ? s.texture->Width() : 1;
    p->textureHeight = s.texture ? s.texture->Height() : 1;
    p->textureBpp = s.texture ? BytesPerPixel(s.texture->Format()) : 4;
    if (p->textureWidth <= 0 || p->textureHeight <= 0) return false;
    p->keyed = s.colorKey && s.texture && s.texture->HasSourceKey();
    p->filtered = FilteredSampling(s);
    Layout targetLayout = LayoutOf(target.Format());
    Layout textureLayout = s.texture ? LayoutOf(s.texture->Format()) : Layout::kOther;
    SpanShader& shader = p->shader;
    p->kernels = targetLayout != Layout::kOther && target.Format().alphaMask == 0 &&
                 textureLayout != Layout::kOther && ChooseFamily(s, &shader);
    shader.alpha = s.alphaOp == D3DTOP_SELECTARG2 ? AlphaSource::kDiffuse
                   : s.alphaOp == D3DTOP_MODULATE ? AlphaSource::kModulate
                                                   : AlphaSource::kTexel;
    shader.swapRedBlue = targetLayout != textureLayout;
    shader.textureAlpha = s.texture && s.texture->Format().alphaMask != 0;
    p->swapDiffuse = targetLayout == Layout::kRgb;
    if (p->keyed) {
        std::uint32_t mask = SignificantBits(s.texture->Format());
        shader.keyMask = mask;
        shader.keyLow = s.texture->SourceKey().low & mask;
        shader.keyRange = (s.texture->SourceKey().high & mask) - shader.keyLow;
    }
    p->spans = ChooseSpanKernels(shader);
    Reserve(p->width, p->height, p->textureWidth);
    return true;
}

void Rasterizer::DrawStrip(const RasterState& state, const TLVertex* vertices, std::uint32_t count) {
    if (!state.target || !vertices || count < 3) return;
    Plan plan;
    if (!MakePlan(state, &plan)) return;
    const std::int32_t tw = plan.texture ? plan.textureWidth : 0, th = plan.texture ? plan.textureHeight : 0;
    if (count == 4 && plan.texture && !plan.filtered) {
        Vertex quad[4];
        bool snapped = true;
        for (int k = 0; k < 4; ++k) snapped = snapped && SnapVertex(vertices[k], tw, th, &quad[k]);
        if (snapped && DrawRectangle(plan, quad)) return;
    }
    for (std::uint32_t k = 0; k + 2 < count; ++k) {
        // Odd triangles swap their last two vertices so that every one keeps the first's winding.
        Vertex pieces[kMaxPieces][3];
        const int n = SnapTriangle(vertices[k], vertices[k % 2 ? k + 2 : k + 1], vertices[k % 2 ? k + 1 : k + 2], tw,
                                   th, pieces);
        for (int i = 0; i < n; ++i) {
            Triangle t;
            if (SetUpTriangle(pieces[i][0], pieces[i][1], pieces[i][2], state.cullMode, plan.width, plan.height, &t)) {
                DrawTriangle(plan, t);
            }
        }
    }
}

// An axis-aligned quad with one colour whose texture axes follow the screen axes: its two
// triangles cover exactly the pixel centres in [left, right) × [top, bottom) (top-left rule),
// and both map column x to one texel column and row y to one texel row.
bool Rasterizer::DrawRectangle(const Plan& constPlan, const Vertex (&q)[4]) {
    const Vertex &tl = q[0], &tr = q[1], &bl = q[2], &br = q[3];
    bool rectangle = bl.x == tl.x && br.x == tr.x && tr.y == tl.y && br.y == bl.y && tr.x > tl.x && bl.y > tl.y;
    bool mapped = bl.u == tl.u && br.u == tr.u && tr.v == tl.v && br.v == bl.v;
    bool uniform = tl.rhw == tr.rhw && tl.rhw == bl.rhw && tl.rhw == br.rhw && tl.color == tr.color &&
                   tl.color == bl.color && tl.color == br.color;
    if (!rectangle || !mapped || !uniform) return false;
    if (constPlan.state->cullMode == D3DCULL_CW) return true;  // both triangles are clockwise
    Plan plan = constPlan;
    plan.diffuse = tl.color;
    plan.shader.diffuse = plan.swapDiffuse ? SwapRedBlue(tl.color) : tl.color;
    plan.shader.diffuseWhite = (tl.color & 0xFFFFFF) == 0xFFFFFF;
    Rectangle r;
    r.x0 = ClampTo(CeilDiv64(tl.x, kSubpixel), plan.width), r.x1 = ClampTo(CeilDiv64(tr.x, kSubpixel), plan.width);
    r.y0 = ClampTo(CeilDiv64(tl.y, kSubpixel), plan.height), r.y1 = ClampTo(CeilDiv64(bl.y, kSubpixel), plan.height);
    if (r.x0 >= r.x1 || r.y0 >= r.y1) return true;
    const LinearMap columns{tl.u * tr.x - tr.u * tl.x, kSubpixel * (tr.u - tl.u), (tr.x - tl.x) * kTexelOne,
                            plan.textureWidth};
    const LinearMap rows{tl.v * bl.y - bl.v * tl.y, kSubpixel * (bl.v - tl.v), (bl.y - tl.y) * kTexelOne,
                         plan.textureHeight};
    r.spans = plan.keyed ? &spans_.Find(*plan.texture) : nullptr;
    if (r.spans && r.spans->left >= r.spans->right) return true;  // every texel keyed
    // Without wrapping, only the screen rectangle of the unkeyed texels' box can be written.
    r.monotone = WithinOnePeriod(columns, r.x0, r.x1);
    const bool monotoneRows = WithinOnePeriod(rows, r.y0, r.y1);
    if (r.spans && r.monotone) Restrict(columns, r.spans->left, r.spans->right, &r.x0, &r.x1);
    if (r.spans && monotoneRows) Restrict(rows, r.spans->top, r.spans->bottom, &r.y0, &r.y1);
    if (r.x0 >= r.x1 || r.y0 >= r.y1) return true;
    FillTable(columns, r.x0, r.x1 - r.x0, columns_.data());
    FillTable(rows, r.y0, r.y1 - r.y0, rows_.data());
    if (plan.kernels && r.monotone && monotoneRows && PrepareBox(plan, r)) {
        DrawBoxBands(plan, r);
        return true;
    }
    DrawBands(plan, r, columns.step >= 0);
    return true;
}

// A magnified quad: every texel it samples, keyed or not, made into source pixels in one go;
// its rows then all have the same length. False when the texels are many or the quad not
// magnified.
bool Rasterizer::PrepareBox(const Plan& plan, Rectangle& r) {
    const std::int32_t n = r.x1 - r.x0, m = r.y1 - r.y0;
    const std::int32_t c0 = columns_[0], c1 = columns_[n - 1], r0 = rows_[0], r1 = rows_[m - 1];
    r.boxLeft = std::min(c0, c1), r.boxTop = std::min(r0, r1);
    r.boxWidth = std::max(c0, c1) - r.boxLeft + 1;
    const std::int32_t height = std::max(r0, r1) - r.boxTop + 1;
    const std::int64_t texels = std::int64_t(r.boxWidth) * height;
    if (texels > kBoxTexels || texels * 2 > std::int64_t(n) * m) return false;
    for (std::int32_t row = 0; row < height; ++row) {
        const std::uint8_t* source =
            plan.texels + std::size_t(r.boxTop + row) * plan.texturePitch + std::size_t(r.boxLeft) * 4;
        std::memcpy(texelRaw_.data() + std::size_t(row) * r.boxWidth, source, std::size_t(r.boxWidth) * 4);
    }
    plan.spans.prepare(plan.shader, texelRaw_.data(), texelSource_.data(), r.spans ? texelKeyed_.data() : nullptr,
                       std::int32_t(texels));
    return true;
}

void Rasterizer::DrawBoxBands(const Plan& plan, const Rectangle& r) {
    const std::int32_t n = r.x1 - r.x0;
    std::uint32_t* keyed = r.spans ? keyed_.data() : nullptr;
    for (std::int32_t y = r.y0; y < r.y1;) {
        const std::int32_t row = rows_[y - r.y0];
        std::int32_t end = y + 1;
        while (end < r.y1 && rows_[end - r.y0] == row) ++end;
        const std::size_t at = std::size_t(row - r.boxTop) * r.boxWidth;
        plan.spans.expand(texelSource_.data() + at, columns_.data(), r.boxLeft, source_.data(), n);
        if (keyed) plan.spans.expand(texelKeyed_.data() + at, columns_.data(), r.boxLeft, keyed, n);
        auto* first = reinterpret_cast<std::uint32_t*>(plan.target + std::size_t(y) * plan.pitch) + r.x0;
        plan.spans.apply(source_.data(), keyed, first, plan.pitch, end - y, n);
        y = end;
    }
}

// Screen rows that sample one texel row share one fetch and one set of source pixels; with
// monotone columns only the screen runs of unkeyed texels are visited.
void Rasterizer::DrawBands(const Plan& plan, const Rectangle& r, bool increasing) {
    const std::int32_t n = r.x1 - r.x0;
    const TextureSpans* spans = r.spans;
    const bool runs = spans && r.monotone;
    if (runs) MakeBounds(columns_.data(), n, spans->left, spans->right, increasing, bounds_.data());
    for (std::int32_t y = r.y0; y < r.y1;) {
        const std::int32_t row = rows_[y - r.y0];
        std::int32_t end = y + 1;
        while (end < r.y1 && rows_[end - r.y0] == row) ++end;
        const Band band{row, r.x0, y, end, r.monotone};
        if (!runs) {
            if (!spans || spans->RunCount(row) > 0) DrawBand(plan, band, 0, n, spans != nullptr);
        } else {
            const std::uint16_t* run = spans->Runs(row);
            for (std::uint32_t k = 0; k < spans->RunCount(row); ++k, run += 2) {
                std::int32_t a = bounds_[(increasing ? run[0] : run[1]) - spans->left];
                std::int32_t b = bounds_[(increasing ? run[1] : run[0]) - spans->left];
                if (a < b) DrawBand(plan, band, a, b - a, false);
            }
        }
        y = end;
    }
}

// Pixels [offset, offset + count) of the band's rows, from one fetch of its texel row.
void Rasterizer::DrawBand(const Plan& plan, const Band& band, std::int32_t offset, std::int32_t count, bool keyTest) {
    const bool prepared =
        plan.kernels && !keyTest && band.monotone && PrepareTexels(plan, band.textureRow, offset, count);
    if (!prepared) FetchColumnsOf(plan, band.textureRow, offset, count);
    WriteRows(plan, prepared, keyTest, offset, band.left + offset, band.top, band.bottom, count);
}

// A magnified run: its source pixels made once per texel, then spread over the columns.
bool Rasterizer::PrepareTexels(const Plan& plan, std::int32_t row, std::int32_t offset, std::int32_t count) {
    const std::int32_t a = columns_[offset], b = columns_[offset + count - 1];
    const std::int32_t first = std::min(a, b), texels = std::max(a, b) - first + 1;
    if (texels > count) return false;
    const std::uint8_t* source = plan.texels + std::size_t(row) * plan.texturePitch + std::size_t(first) * 4;
    std::memcpy(texelRaw_.data(), source, std::size_t(texels) * 4);
    plan.spans.prepare(plan.shader, texelRaw_.data(), texelSource_.data(), nullptr, texels);
    plan.spans.expand(texelSource_.data(), columns_.data() + offset, first, source_.data() + offset, count);
    return true;
}

void Rasterizer::FetchColumnsOf(const Plan& plan, std::int32_t row, std::int32_t offset, std::int32_t count) {
    const std::uint8_t* texels = plan.texels + std::size_t(row) * plan.texturePitch;
    if (plan.textureBpp == 4) {
        plan.spans.fetchColumns(reinterpret_cast<const std::uint32_t*>(texels), columns_.data() + offset,
                                raw_.data() + offset, count);
        return;
    }
    for (std::int32_t i = offset; i < offset + count; ++i) {
        raw_[i] = ReadPixel(texels + std::size_t(columns_[i]) * plan.textureBpp, plan.textureBpp);
    }
}

// Pixels [offset, offset + count) of the fetched texels, shaded into rows [top, bottom) from
// column x; prepared: the source pixels are made already.
void Rasterizer::WriteRows(const Plan& plan, bool prepared, bool keyTest, std::int32_t offset, std::int32_t x,
                           std::int32_t top, std::int32_t bottom, std::int32_t count) {
    if (plan.kernels) {
        std::uint32_t* keyed = keyTest ? keyed_.data() + offset : nullptr;
        const std::uint32_t* source = source_.data() + offset;
        if (!prepared) plan.spans.prepare(plan.shader, raw_.data() + offset, source_.data() + offset, keyed, count);
        auto* first = reinterpret_cast<std::uint32_t*>(plan.target + std::size_t(top) * plan.pitch) + x;
        plan.spans.apply(source, keyed, first, plan.pitch, bottom - top, count);
        return;
    }
    const Surface& target = *plan.state->target;
    for (std::int32_t y = top; y < bottom; ++y) {
        std::uint8_t* row = plan.target + std::size_t(y) * plan.pitch;
        for (std::int32_t i = 0; i < count; ++i) {
            std::uint32_t raw = raw_[offset + i];
            if (keyTest && TexelKeyed(*plan.texture, raw)) continue;
            Colour4 texel = plan.texture ? TexelColour(*plan.texture, raw, target) : Colour4{255, 255, 255, 255};
            ShadeFragment(*plan.state, texel, plan.diffuse, row + std::size_t(x + i) * plan.bpp);
        }
    }
}

void Rasterizer::DrawTriangle(const Plan& constPlan, const Triangle& t) {
    Plane u, v;
    if (!constPlan.texture || constPlan.filtered || !t.affine || !t.flat || !MakePlane(t, false, &u) ||
        !MakePlane(t, true, &v)) {
        DrawTrianglePixels(constPlan, t);
        return;
    }
    Plan plan = constPlan;
    plan.diffuse = t.v[0].color;
    plan.shader.diffuse = plan.swapDiffuse ? SwapRedBlue(t.v[0].color) : t.v[0].color;
    plan.shader.diffuseWhite = (t.v[0].color & 0xFFFFFF) == 0xFFFFFF;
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

void Rasterizer::DrawTriangleSpan(const Plan& plan, const Plane& u, const Plane& v, std::int32_t x0, std::int32_t x1,
                                  std::int32_t y) {
    const std::int32_t n = x1 - x0;
    DdaFetch fetch{plan.texels, plan.texturePitch, PlaneAxis(u, x0, y, plan.textureWidth),
                   PlaneAxis(v, x0, y, plan.textureHeight)};
    if (plan.textureBpp == 4) {
        plan.spans.fetchDda(&fetch, raw_.data(), n);
    } else {
        for (std::int32_t i = 0; i < n; ++i) {
            const std::uint8_t* texel =
                plan.texels + std::size_t(fetch.v.q) * plan.texturePitch + std::size_t(fetch.u.q) * plan.textureBpp;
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
