// The band path of the fast rasteriser: axis-aligned quads, whose columns and rows map to
// texel columns and rows through tables, so that screen rows sampling one texel row share
// their fetch and source pixels.
#include <algorithm>
#include <cstring>

#include "platform/raster/rasterizer.h"
#include "platform/raster/rasterizer_plan.h"

namespace platform {

using namespace raster;

namespace {

std::int32_t ClampTo(std::int64_t value, std::int32_t size) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, size));
}

// q(i) = floor((n0 + i·step) / d), d > 0: one texture axis along one screen axis.
struct LinearMap {
    std::int64_t n0;
    std::int64_t step;
    std::int64_t d;
    std::int32_t size;
    std::int64_t At(std::int64_t i) const { return FloorDiv64(n0 + i * step, d); }
};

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
void Restrict(const LinearMap& m, std::int64_t low, std::int64_t high, std::int32_t* first,
              std::int32_t* last) {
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
void MakeBounds(const std::int32_t* columns, std::int32_t n, std::int32_t left, std::int32_t right,
                bool increasing, std::int32_t* bounds) {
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

}  // namespace

// An axis-aligned quad with one colour whose texture axes follow the screen axes: its two
// triangles cover exactly the pixel centres in [left, right) × [top, bottom) (top-left rule),
// and both map column x to one texel column and row y to one texel row.
bool Rasterizer::DrawRectangle(const Plan& constPlan, const Vertex (&q)[4]) {
    const Vertex &tl = q[0], &tr = q[1], &bl = q[2], &br = q[3];
    bool rectangle =
        bl.x == tl.x && br.x == tr.x && tr.y == tl.y && br.y == bl.y && tr.x > tl.x && bl.y > tl.y;
    bool mapped = bl.u == tl.u && br.u == tr.u && tr.v == tl.v && br.v == bl.v;
    bool uniform = tl.rhw == tr.rhw && tl.rhw == bl.rhw && tl.rhw == br.rhw && tl.color == tr.color &&
                   tl.color == bl.color && tl.color == br.color;
    if (!rectangle || !mapped || !uniform) return false;
    if (constPlan.state->cullMode == D3DCULL_CW) return true;  // both triangles are clockwise
    Plan plan = constPlan;
    plan.SetColour(tl.color);
    Rectangle r;
    r.x0 = ClampTo(CeilDiv64(tl.x, kSubpixel), plan.width),
    r.x1 = ClampTo(CeilDiv64(tr.x, kSubpixel), plan.width);
    r.y0 = ClampTo(CeilDiv64(tl.y, kSubpixel), plan.height),
    r.y1 = ClampTo(CeilDiv64(bl.y, kSubpixel), plan.height);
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
    plan.spans.prepare(plan.shader, texelRaw_.data(), texelSource_.data(),
                       r.spans ? texelKeyed_.data() : nullptr, std::int32_t(texels));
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
void Rasterizer::DrawBand(const Plan& plan, const Band& band, std::int32_t offset, std::int32_t count,
                          bool keyTest) {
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

}  // namespace platform
