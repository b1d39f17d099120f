// Which pixels a triangle covers, worked out here without any of the rasterisers' code: the
// fast rasteriser and the reference share vertex snapping and triangle set-up, so comparing
// them checks their spans, not this. A pixel is covered when its centre (integer coordinates)
// lies inside the triangle, or exactly on a top edge (horizontal, the triangle below it) or a
// left edge (the triangle to its right); every corner lies on a quarter-pixel grid, which
// snapping leaves where it is and double arithmetic holds exactly.
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "platform/raster/rasterizer.h"
#include "platform/raster/reference_rasterizer.h"
#include "tests/platform/raster/raster_fixture.h"

using namespace platform;

namespace {

struct Corner {
    double x, y;
};

struct Triangle {
    Corner a, b, c;
};

using PixelSet = std::set<std::pair<int, int>>;

// Twice the signed area of (p, q, r).
double Cross(Corner p, Corner q, Corner r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); }

// Whether a centre passes the edge p-q, with r the triangle's third corner.
bool Passes(Corner p, Corner q, Corner r, Corner centre) {
    const double side = Cross(p, q, centre), inside = Cross(p, q, r);
    if (side != 0) return (side > 0) == (inside > 0);
    if (p.y == q.y) return r.y > p.y;                                    // a top edge
    const double edgeX = p.x + (q.x - p.x) * (r.y - p.y) / (q.y - p.y);  // the edge's x at r's height
    return r.x > edgeX;                                                  // a left edge
}

PixelSet Expected(const Triangle& t, int width, int height) {
    PixelSet pixels;
    if (Cross(t.a, t.b, t.c) == 0) return pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Corner centre{double(x), double(y)};
            if (Passes(t.a, t.b, t.c, centre) && Passes(t.b, t.c, t.a, centre) &&
                Passes(t.c, t.a, t.b, centre)) {
                pixels.insert({x, y});
            }
        }
    }
    return pixels;
}

std::string Describe(const Triangle& t) {
    std::ostringstream text;
    text << "(" << t.a.x << ", " << t.a.y << ") (" << t.b.x << ", " << t.b.y << ") (" << t.c.x << ", "
         << t.c.y << ")";
    return text.str();
}

constexpr int kSide = 10;

class CoverageTest : public RasterTest {
  protected:
    // The pixels one rasteriser lights drawing the triangle in white on black, culling nothing.
    template <typename DrawStrip>
    PixelSet Drawn(const Triangle& t, DrawStrip draw) {
        Surface* target = MakeSurface(kSide, kSide, Bgrx32());
        RasterState s;
        s.target = target;
        s.cullMode = D3DCULL_NONE;
        TLVertex v[3];
        const Corner corners[3] = {t.a, t.b, t.c};
        for (int k = 0; k < 3; ++k)
            v[k] = {float(corners[k].x), float(corners[k].y), 0, 1, 0xFFFFFFFF, 0, 0, 0};
        draw(s, v);
        PixelSet pixels;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                if (Get(target, x, y) != 0) pixels.insert({x, y});
            }
        }
        return pixels;
    }

    void Check(const Triangle& t) {
        const PixelSet expected = Expected(t, kSide, kSide);
        Rasterizer fast;
        EXPECT_EQ(Drawn(t, [&](const RasterState& s, const TLVertex* v) { fast.DrawStrip(s, v, 3); }),
                  expected)
            << "fast rasteriser, triangle " << Describe(t);
        EXPECT_EQ(Drawn(t, [](const RasterState& s, const TLVertex* v) { ReferenceDrawStrip(s, v, 3); }),
                  expected)
            << "reference rasteriser, triangle " << Describe(t);
    }
};

}  // namespace

// Cases where the rule decides: edges through rows and columns of centres, corners on centres,
// slivers, both windings.
TEST_F(CoverageTest, HandPickedTrianglesCoverWhatTheTopLeftRuleSays) {
    const Triangle triangles[] = {
        {{1, 1}, {5, 1}, {1, 5}},            // top and left edges through centres: taken
        {{5, 1}, {5, 5}, {1, 5}},            // right and bottom edges through centres: left out
        {{1, 1}, {1, 5}, {5, 1}},            // the first, wound the other way
        {{2, 0}, {6, 4}, {2, 8}},            // two slanted edges through centres, one left edge
        {{6, 0}, {6, 8}, {2, 4}},            // a vertical right edge and two slanted left ones
        {{0, 0}, {8, 8}, {0, 8}},            // a diagonal through a centre on every row
        {{0, 0}, {8, 8}, {8, 0}},            // the other half of that square
        {{1.5, 1.5}, {7.25, 2}, {3, 8.75}},  // nothing on an edge
        {{0.5, 3}, {9.5, 3}, {5, 3.25}},     // a sliver along a row of centres: its top edge
        {{0.5, 3}, {5, 2.75}, {9.5, 3}},     // the same row as a bottom edge
        {{3, 0.5}, {3.25, 5}, {3, 9.5}},     // a sliver along a column of centres: its left edge
        {{3, 0.5}, {3, 9.5}, {2.75, 5}},     // the same column as a right edge
        {{4, 4}, {4, 4}, {7, 2}},            // degenerate: nothing
        {{2, 2}, {4, 4}, {6, 6}},            // flat: nothing
        {{-3, -2}, {12, 1}, {4, 13}},        // larger than the target
    };
    for (const Triangle& t : triangles) Check(t);
}

// Seeded small triangles with corners on the quarter-pixel grid, many of them on centres.
TEST_F(CoverageTest, RandomQuarterPixelTrianglesCoverWhatTheTopLeftRuleSays) {
    std::mt19937 random(20250107);
    auto coordinate = [&] {
        const int quarters = std::uniform_int_distribution<int>(-8, 4 * kSide + 8)(random);
        return std::bernoulli_distribution(0.5)(random) ? double(quarters / 4) : quarters / 4.0;
    };
    for (int i = 0; i < 400; ++i) {
        Triangle t{{coordinate(), coordinate()}, {coordinate(), coordinate()}, {coordinate(), coordinate()}};
        SCOPED_TRACE(i);
        Check(t);
        if (HasFailure()) return;
    }
}
