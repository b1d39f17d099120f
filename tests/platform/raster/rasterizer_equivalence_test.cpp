// The fast rasteriser against the plain reference on seeded random quads: every pixel of the
// target must come out the same, with AVX2 kernels (where the processor has them) and SSE2.
// Both share vertex snapping, triangle set-up and shading, so this checks the fast one's spans
// (where they start and end, what they sample and how they blend), not which pixels a triangle
// covers: rasterizer_coverage_test.cpp works that out on its own.
#include <cmath>
#include <random>

#include "platform/raster/rasterizer.h"
#include "platform/raster/reference_rasterizer.h"
#include "tests/platform/raster/raster_fixture.h"

using namespace platform;

namespace {

using Random = std::mt19937;

std::int32_t Uniform(Random& random, std::int32_t low, std::int32_t high) {
    return std::uniform_int_distribution<std::int32_t>(low, high)(random);
}
float UniformF(Random& random, float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random);
}
bool Chance(Random& random, double p) { return std::bernoulli_distribution(p)(random); }

// Blend pairs the demo uses, then a few others; random pairs come on top.
constexpr std::uint32_t kPairs[][2] = {{5, 2}, {5, 6},  {5, 8},  {2, 1}, {2, 2},
                                       {6, 5}, {12, 1}, {1, 13}, {3, 4}, {9, 1}};

struct Scene {
    RasterState state;
    TLVertex vertices[4];
};

class EquivalenceTest : public RasterTest {
  protected:
    // A texture of the kinds the run-time makes: a glow disc on black, noise with black
    // pixels, or a flat colour; keyed on black, on a colour it holds, or on a small range.
    Surface* MakeTexture(Random& random, const PixelFormat& screen) {
        const std::int32_t sizes[] = {1, 2, 3, 5, 7, 16, 31, 64};
        std::int32_t w = sizes[Uniform(random, 0, 7)], h = sizes[Uniform(random, 0, 7)];
        PixelFormat format = screen;
        if (Chance(random, 0.2))
            format = ArgbFormat();
        else if (Chance(random, 0.2))
            format = screen == Bgrx32() ? Rgbx32() : Bgrx32();
        Surface* t = MakeSurface(w, h, format);
        int kind = Uniform(random, 0, 2);
        std::uint32_t flat = random();
        for (std::int32_t y = 0; y < h; ++y) {
            for (std::int32_t x = 0; x < w; ++x) {
                std::uint32_t value = random();
                if (kind == 0) {
                    float dx = x - w / 2.0f, dy = y - h / 2.0f;
                    if (dx * dx + dy * dy > w * h / 9.0f) value = 0;
                } else if (kind == 1) {
                    if (Chance(random, 0.3)) value = 0;
                } else {
                    value = flat;
                }
                // Now and then a stray unused byte.
                if (format.alphaMask == 0) value &= Chance(random, 0.9) ? 0x00FFFFFF : 0xFFFFFFFF;
                Set(t, x, y, value);
            }
        }
        if (Chance(random, 0.8)) {
            ColorKey key{0, 0};
            if (Chance(random, 0.3))
                key.low = key.high = Get(t, Uniform(random, 0, w - 1), Uniform(random, 0, h - 1));
            if (Chance(random, 0.1)) key.high = key.low + 0x00101010;
            t->SetColorKey(DDCKEY_SRCBLT, &key);
        }
        return t;
    }

    static void Geometry(Random& random, std::int32_t width, std::int32_t height, TLVertex (&v)[4]) {
        std::uint32_t colour = random();
        if (Chance(random, 0.4)) colour |= 0x00FFFFFF;
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        if (Chance(random, 0.15)) {  // wrapping
            u0 = UniformF(random, -1.5f, 1.5f), u1 = UniformF(random, -1.5f, 2.5f);
            v0 = UniformF(random, -1.5f, 1.5f), v1 = UniformF(random, -1.5f, 2.5f);
        } else if (Chance(random, 0.3)) {  // mirrored or part of the texture, within one period
            u0 = UniformF(random, 0, 1), u1 = UniformF(random, 0, 1);
            v0 = UniformF(random, 0, 1), v1 = UniformF(random, 0, 1);
        }
        int kind = Uniform(random, 0, 4);
        if (kind <= 1) {  // axis-aligned, whole or fractional corners
            float x = float(Uniform(random, -40, width + 5)), y = float(Uniform(random, -40, height + 5));
            float w = float(Uniform(random, 1, 160)), h = float(Uniform(random, 1, 160));
            if (kind == 1) x += Uniform(random, -2, 2) * 0.25f, w += Uniform(random, -2, 2) * 0.125f;
            Quad(v, x, y, x + w, y + h, colour, u0, v0, u1, v1);
        } else if (kind == 2) {  // a square turned by whole degrees, corners cut to integers
            std::int32_t s = Uniform(random, 2, 150), half = s / 2;
            double t = float((Uniform(random, -400, 400) % 360 - 90) * 0.017452);
            float x = float(Uniform(random, -s, width)), y = float(Uniform(random, -s, height));
            float cx[4], cy[4];
            for (int k = 0; k < 4; ++k) {
                double c = float(std::cos(t)), si = float(std::sin(t));
                cx[k] = float(std::trunc(half * c + half * si + half)) + x;
                cy[k] = float(std::trunc(half * si - half * c + half)) + y;
                t = float(t + 1.57068);
            }
            Quad(v, 0, 0, 0, 0, colour, u0, v0, u1, v1);
            const int order[4] = {0, 1, 3, 2};
            for (int k = 0; k < 4; ++k) v[order[k]].sx = cx[k], v[order[k]].sy = cy[k];
        } else {  // anything: fractional, mirrored, bow-tied
            Quad(v, 0, 0, 0, 0, colour, u0, v0, u1, v1);
            for (TLVertex& p : v)
                p.sx = UniformF(random, -50, width + 50), p.sy = UniformF(random, -50, height + 50);
        }
        if (Chance(random, 0.08)) {  // Gouraud
            for (TLVertex& p : v) p.color = random();
        }
        if (Chance(random, 0.05)) {  // perspective
            for (TLVertex& p : v) p.rhw = UniformF(random, 0.25f, 2.0f);
        }
    }

    // Linear filtering and clamping, and corners far beyond the guard band.
    static void Extras(Random& random, std::int32_t width, std::int32_t height, Scene* scene) {
        RasterState& s = scene->state;
        s.magFilter = Chance(random, 0.5) ? D3DTFG_LINEAR : D3DTFG_POINT;
        s.minFilter = Chance(random, 0.5) ? D3DTFN_LINEAR : D3DTFN_POINT;
        s.clampU = Chance(random, 0.3);
        s.clampV = Chance(random, 0.3);
        if (Chance(random, 0.3)) {
            TLVertex& far = scene->vertices[Uniform(random, 0, 3)];
            far.sx = Chance(random, 0.5) ? UniformF(random, -60000, 60000) : float(width / 2);
            far.sy = Chance(random, 0.5) ? UniformF(random, -60000, 60000) : float(height / 2);
        }
    }

    void MakeScene(Random& random, Surface* target, Scene* scene, bool extras = false) {
        RasterState& s = scene->state;
        s.target = target;
        s.texture = Chance(random, 0.97) ? MakeTexture(random, target->Format()) : nullptr;
        s.blend = Chance(random, 0.85);
        if (Chance(random, 0.6)) {
            const auto& pair = kPairs[Uniform(random, 0, 9)];
            s.srcBlend = pair[0], s.destBlend = pair[1];
        } else {
            s.srcBlend = Uniform(random, 0, 14), s.destBlend = Uniform(random, 0, 14);
        }
        s.colorKey = Chance(random, 0.75);
        const std::uint32_t ops[] = {D3DTOP_SELECTARG1, D3DTOP_SELECTARG2, D3DTOP_MODULATE, D3DTOP_DISABLE};
        s.alphaOp = ops[Uniform(random, 0, 3)];
        const std::uint32_t culls[] = {D3DCULL_CCW, D3DCULL_CCW, D3DCULL_NONE, D3DCULL_CW};
        s.cullMode = culls[Uniform(random, 0, 3)];
        Geometry(random, target->Width(), target->Height(), scene->vertices);
        if (extras) Extras(random, target->Width(), target->Height(), scene);
    }

    // Draws scenes with both rasterisers on copies of one random target.
    void Compare(std::uint32_t seed, int scenes, std::int32_t maxWidth, std::int32_t maxHeight,
                 bool extras = false) {
        Random random(seed);
        Rasterizer fast;
        for (int i = 0; i < scenes; ++i) {
            PixelFormat format = i % 2 ? Rgbx32() : Bgrx32();
            std::int32_t w = Uniform(random, 1, maxWidth), h = Uniform(random, 1, maxHeight);
            Surface* expected = MakeSurface(w, h, format);
            for (std::int32_t y = 0; y < h; ++y) {
                for (std::int32_t x = 0; x < w; ++x) {
                    Set(expected, x, y, random() & (Chance(random, 0.95) ? 0x00FFFFFF : ~0u));
                }
            }
            Surface* actual = MakeSurface(w, h, format);
            CopyPixels(actual, expected);
            Scene scene;
            MakeScene(random, expected, &scene, extras);
            ReferenceDrawStrip(scene.state, scene.vertices, 4);
            scene.state.target = actual;
            fast.DrawStrip(scene.state, scene.vertices, 4);
            std::string difference = Difference(actual, expected);
            if (!difference.empty()) {
                const RasterState& s = scene.state;
                ADD_FAILURE() << "scene " << i << " (" << raster::SpanInstructionSet() << "): " << difference
                              << "; blend " << s.blend << " " << s.srcBlend << "/" << s.destBlend << ", key "
                              << s.colorKey << ", alphaop " << s.alphaOp << ", cull " << s.cullMode
                              << ", texture " << (s.texture ? s.texture->Width() : 0) << "x"
                              << (s.texture ? s.texture->Height() : 0);
                return;
            }
        }
    }
};

TEST_F(EquivalenceTest, SmallTargetsWithTheBestKernels) { Compare(20240501, 1500, 120, 90); }

TEST_F(EquivalenceTest, SmallTargetsWithSse2Kernels) {
    raster::ForceSse2Spans(true);
    Compare(20240502, 1500, 120, 90);
}

TEST_F(EquivalenceTest, ScreenSizedTargets) { Compare(20240503, 40, 800, 600); }

TEST_F(EquivalenceTest, FilteredClampedAndFarOffQuads) { Compare(20240504, 1500, 120, 90, true); }

// A quad reaching far beyond the guard band is cut to it, not dropped: zoomed to 20,000
// pixels over a small target it covers every pixel, by both rasterisers alike.
TEST_F(EquivalenceTest, QuadsBeyondTheGuardBandAreCutNotDropped) {
    Surface* texture = MakeSurface(4, 4, Bgrx32());
    for (std::int32_t y = 0; y < 4; ++y) {
        for (std::int32_t x = 0; x < 4; ++x) Set(texture, x, y, 0x00204080u + std::uint32_t(x * 4 + y));
    }
    struct Case {
        const char* name;
        float x0, y0, x1, y1;
    };
    const Case cases[] = {{"all four corners far", -9000, -12000, 11000, 8500},
                          {"one side far", 0, 0, 20000, 64},
                          {"far on the negative side", -30000, -30000, 64, 64},
                          {"huge but finite", -3e37f, -3e37f, 3e37f, 3e37f}};
    Rasterizer fast;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLVertex v[4];
        Quad(v, c.x0, c.y0, c.x1, c.y1);
        RasterState s;
        s.texture = texture;
        Surface* actual = MakeSurface(64, 64, Bgrx32(), 0x00FF00FF);
        Surface* expected = MakeSurface(64, 64, Bgrx32(), 0x00FF00FF);
        s.target = actual;
        fast.DrawStrip(s, v, 4);
        s.target = expected;
        ReferenceDrawStrip(s, v, 4);
        EXPECT_EQ(Difference(actual, expected), "");
        EXPECT_EQ(Count(actual, 0x00FF00FF), 0) << "every pixel of the target is covered";
    }
}

// The flame quad of the demo, its texture mirrored each way, at sizes that magnify and shrink.
TEST_F(EquivalenceTest, MirroredGlowQuads) {
    Surface* texture = MakeSurface(64, 64, Bgrx32(), 0);
    for (std::int32_t y = 0; y < 64; ++y) {
        for (std::int32_t x = 0; x < 64; ++x) {
            float d = std::sqrt(float((x - 32) * (x - 32) + (y - 32) * (y - 32)));
            if (d < 7.0f) Set(texture, x, y, std::uint32_t(std::lround(32 * (7 - d))) << 16 | 0x0101);
        }
    }
    ColorKey black{0, 0};
    texture->SetColorKey(DDCKEY_SRCBLT, &black);
    RasterState s;
    s.texture = texture;
    s.colorKey = true;
    s.blend = true;
    s.srcBlend = D3DBLEND_SRCALPHA;
    s.destBlend = D3DBLEND_ONE;
    s.alphaOp = D3DTOP_SELECTARG2;
    Rasterizer fast;
    struct Mirror {
        float u0, v0, u1, v1;
    };
    const Mirror mirrors[] = {
        {0, 0, 1, 1}, {1, 0, 0, 1}, {0, 1, 1, 0}, {1, 1, 0, 0}, {0.9f, 0.2f, 0.1f, 0.7f}};
    for (const Mirror& m : mirrors) {
        for (float size : {150.0f, 97.0f, 64.0f, 23.0f}) {
            s.blend = size != 97.0f;  // and once copied, where a stray keyed texel would show black
            SCOPED_TRACE(::testing::Message() << "uv " << m.u0 << "," << m.v0 << " to " << m.u1 << "," << m.v1
                                              << ", size " << size);
            Surface* actual = MakeSurface(160, 160, Bgrx32(), 0x00102030);
            Surface* expected = MakeSurface(160, 160, Bgrx32(), 0x00102030);
            TLVertex v[4];
            Quad(v, 3, 5, 3 + size, 5 + size, 0x80FFFFFF, m.u0, m.v0, m.u1, m.v1);
            s.target = actual;
            fast.DrawStrip(s, v, 4);
            s.target = expected;
            ReferenceDrawStrip(s, v, 4);
            EXPECT_EQ(Difference(actual, expected), "");
            EXPECT_LT(Count(actual, 0x00102030), 160 * 160);  // the glow shows
        }
    }
}

// Quarter turns of quads one or two texels per pixel: every sample lands exactly on a texel
// edge, where one carry too few or too many shows.
TEST_F(EquivalenceTest, QuarterTurnsSampleOnTexelEdges) {
    Random random(7);
    Rasterizer fast;
    for (std::int32_t side : {16, 31, 64}) {
        Surface* texture = MakeSurface(side, side, Bgrx32());
        for (std::int32_t y = 0; y < side; ++y) {
            for (std::int32_t x = 0; x < side; ++x) Set(texture, x, y, random() & 0x00FFFFFF);
        }
        for (float scale : {1.0f, 2.0f, 0.5f, 3.0f, 1.5f}) {
            for (int turn = 0; turn < 4; ++turn) {
                for (float offset : {0.0f, -0.5f}) {
                    SCOPED_TRACE(::testing::Message() << side << " texels, scale " << scale << ", turn "
                                                      << turn << ", offset " << offset);
                    const float s = side * scale, x = 10 + offset, y = 12 + offset;
                    // Corners turned by quarter turns about the quad's middle, clockwise on screen.
                    float cx[4] = {x, x + s, x + s, x}, cy[4] = {y, y, y + s, y + s};  // TL, TR, BR, BL
                    TLVertex v[4];
                    Quad(v, 0, 0, 0, 0);
                    const int strip[4] = {0, 1, 3, 2};
                    for (int k = 0; k < 4; ++k) {
                        v[strip[k]].sx = cx[(k + turn) % 4];
                        v[strip[k]].sy = cy[(k + turn) % 4];
                    }
                    RasterState st;
                    st.texture = texture;
                    Surface* actual = MakeSurface(160, 160, Bgrx32());
                    Surface* expected = MakeSurface(160, 160, Bgrx32());
                    st.target = actual;
                    fast.DrawStrip(st, v, 4);
                    st.target = expected;
                    ReferenceDrawStrip(st, v, 4);
                    EXPECT_EQ(Difference(actual, expected), "");
                }
            }
        }
    }
}

// The span cache notices a texture whose pixels changed between draws.
TEST_F(EquivalenceTest, ChangedTextureIsScannedAgain) {
    Surface* texture = MakeSurface(8, 8, Bgrx32(), 0);
    ColorKey black{0, 0};
    texture->SetColorKey(DDCKEY_SRCBLT, &black);
    Set(texture, 1, 1, 0x00FF0000);
    Surface* actual = MakeSurface(32, 32, Bgrx32());
    Surface* expected = MakeSurface(32, 32, Bgrx32());
    RasterState s;
    s.texture = texture;
    s.colorKey = true;
    TLVertex v[4];
    Quad(v, 0, 0, 32, 32);
    Rasterizer fast;
    s.target = actual;
    fast.DrawStrip(s, v, 4);
    Set(texture, 6, 5, 0x0000FF00);  // a texel outside the first unkeyed box
    fast.DrawStrip(s, v, 4);
    s.target = expected;
    ReferenceDrawStrip(s, v, 4);
    EXPECT_EQ(Difference(actual, expected), "");
    EXPECT_EQ(Get(actual, 6 * 4, 5 * 4), 0x0000FF00u);
}

}  // namespace
