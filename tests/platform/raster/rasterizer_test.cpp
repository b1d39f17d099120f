// The rasteriser's rules on cases small enough to work out by hand. Every case is drawn by the
// fast rasteriser and by the reference, which must agree, and the result is checked.
#include "platform/raster/rasterizer.h"

#include <random>

#include "platform/raster/reference_rasterizer.h"
#include "tests/platform/raster/raster_fixture.h"

using namespace platform;

class RasterizerTest : public RasterTest {
  protected:
    // Draws with both rasterisers: s.target gets the fast one's pixels, which the reference's
    // must equal.
    void Draw(RasterState s, const TLVertex* v, std::uint32_t count = 4) {
        Surface* expected = MakeSurface(s.target->Width(), s.target->Height(), s.target->Format());
        CopyPixels(expected, s.target);
        Palette* palette = nullptr;
        if (s.target->GetPalette(&palette) == DD_OK) {
            expected->SetPalette(palette);
            palette->Release();
        }
        Rasterizer fast;
        fast.DrawStrip(s, v, count);
        Surface* actual = s.target;
        s.target = expected;
        ReferenceDrawStrip(s, v, count);
        EXPECT_EQ(Difference(actual, expected), "") << "the fast rasteriser differs from the reference";
    }
    // Additive drawing of plain colour: every covered pixel gains 0x10 per channel.
    RasterState Counting(Surface* target) {
        RasterState s;
        s.target = target;
        s.blend = true;
        s.srcBlend = D3DBLEND_ONE;
        s.destBlend = D3DBLEND_ONE;
        return s;
    }
};

// Shared edges are drawn once: two quads side by side and the two triangles of each.
TEST_F(RasterizerTest, SharedEdgesAreDrawnOnce) {
    Surface* target = MakeSurface(12, 8, Bgrx32());
    TLVertex left[4], right[4];
    Quad(left, 0, 0, 5, 5, 0xFF101010);
    Quad(right, 5, 0, 10, 5, 0xFF101010);
    Draw(Counting(target), left);
    Draw(Counting(target), right);
    EXPECT_EQ(Count(target, 0x00101010), 50);  // x 0..9, y 0..4
    EXPECT_EQ(Count(target, 0x00202020), 0);
}

// The square (0,0)-(5,5) covers 25 pixels; its diagonal splits them 15 and 10.
TEST_F(RasterizerTest, DiagonalSplitsTheSquareFifteenAndTen) {
    struct Case {
        const char* name;
        float x[3], y[3];
        int pixels;
    };
    const Case cases[] = {{"upper right", {0, 5, 5}, {0, 0, 5}, 15},
                          {"lower left", {0, 0, 5}, {5, 0, 5}, 10}};
    Surface* both = MakeSurface(8, 8, Bgrx32());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface* alone = MakeSurface(8, 8, Bgrx32());
        TLVertex v[3];
        for (int k = 0; k < 3; ++k) v[k] = {c.x[k], c.y[k], 0, 1, 0xFF101010, 0, 0, 0};
        Draw(Counting(alone), v, 3);
        Draw(Counting(both), v, 3);
        EXPECT_EQ(Count(alone, 0x00101010), c.pixels);
    }
    EXPECT_EQ(Count(both, 0x00101010), 25);
    EXPECT_EQ(Count(both, 0x00202020), 0);
}

// A 2×2 texture on a 4×4 quad: each texel fills a 2×2 block (centres 0..3 sample u = x/4).
TEST_F(RasterizerTest, ZoomedTextureGivesBlocks) {
    Surface* texture = MakeSurface(2, 2, Bgrx32());
    const std::uint32_t texels[2][2] = {{0x00112233, 0x00445566}, {0x00778899, 0x00AABBCC}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) Set(texture, x, y, texels[y][x]);
    }
    Surface* target = MakeSurface(6, 6, Bgrx32(), 0x00010101);
    RasterState s;
    s.target = target;
    s.texture = texture;
    TLVertex v[4];
    Quad(v, 0, 0, 4, 4);
    Draw(s, v);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            SCOPED_TRACE(::testing::Message() << "pixel " << x << "," << y);
            EXPECT_EQ(Get(target, x, y), x < 4 && y < 4 ? texels[y / 2][x / 2] : 0x00010101u);
        }
    }
}

// A quad the texture's size, its corners on whole pixels or half a pixel up and left, copies
// the texture exactly: centre k samples u = k/W or (k + 0.5)/W, texel k either way.
TEST_F(RasterizerTest, OneToOneMappingCopiesTheTexture) {
    std::mt19937 random(5);
    for (std::int32_t w : {3, 5, 64, 640}) {
        for (float shift : {0.0f, -0.5f}) {
            SCOPED_TRACE(::testing::Message() << "width " << w << ", corners shifted by " << shift);
            Surface* texture = MakeSurface(w, 3, Bgrx32());
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < w; ++x) Set(texture, x, y, random() & 0x00FFFFFF);
            }
            Surface* target = MakeSurface(w, 3, Bgrx32());
            RasterState s;
            s.target = target;
            s.texture = texture;
            TLVertex v[4];
            Quad(v, shift, shift, w + shift, 3 + shift);
            Draw(s, v);
            EXPECT_EQ(Difference(target, texture), "");
        }
    }
}

// Texels matching the key leave the target untouched, its unused byte too; drawn pixels get
// the unused byte 0.
TEST_F(RasterizerTest, KeyedTexelsAreNeverWritten) {
    for (bool blend : {false, true}) {
        SCOPED_TRACE(blend ? "blended" : "copied");
        Surface* texture = MakeSurface(4, 1, Bgrx32());
        const std::uint32_t texels[4] = {0x00FF00FF, 0x00102030, 0x00FF00FF, 0x00405060};
        for (int x = 0; x < 4; ++x) Set(texture, x, 0, texels[x]);
        ColorKey magenta{0x00FF00FF, 0x00FF00FF};
        texture->SetColorKey(DDCKEY_SRCBLT, &magenta);
        Surface* target = MakeSurface(4, 1, Bgrx32(), 0xAB000000);
        RasterState s;
        s.target = target;
        s.texture = texture;
        s.colorKey = true;
        s.blend = blend;
        s.srcBlend = D3DBLEND_ONE;
        s.destBlend = D3DBLEND_ONE;
        TLVertex v[4];
        Quad(v, 0, 0, 4, 1);
        Draw(s, v);
        const std::uint32_t expected[4] = {0xAB000000, 0x00102030, 0xAB000000, 0x00405060};
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Get(target, x, 0), expected[x]) << "pixel " << x;
    }
}

// With the key off, the same texels are drawn like any other.
TEST_F(RasterizerTest, KeyIsIgnoredWhileDisabled) {
    Surface* texture = MakeSurface(1, 1, Bgrx32(), 0x00FF00FF);
    ColorKey magenta{0x00FF00FF, 0x00FF00FF};
    texture->SetColorKey(DDCKEY_SRCBLT, &magenta);
    Surface* target = MakeSurface(2, 2, Bgrx32());
    RasterState s;
    s.target = target;
    s.texture = texture;
    TLVertex v[4];
    Quad(v, 0, 0, 2, 2);
    Draw(s, v);
    EXPECT_EQ(Count(target, 0x00FF00FF), 4);
}

struct BlendCase {
    std::uint32_t source;
    std::uint32_t destination;
    std::uint32_t expected;  // 0x00RRGGBB
};

// Stage colour (200, 100, 50) with alpha 128 over (10, 20, 240) on a target without alpha:
// out = min(255, (s·Fs + d·Fd + 127) / 255) per channel, worked out by hand.
constexpr BlendCase kBlendCases[] = {
    {D3DBLEND_ONE, D3DBLEND_ZERO, 0x00C86432},               // the source
    {D3DBLEND_ZERO, D3DBLEND_ONE, 0x000A14F0},               // the target
    {D3DBLEND_ONE, D3DBLEND_ONE, 0x00D278FF},                // 210, 120, 290 saturated
    {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x00693C91},   // 26997/255, 15467/255, 37007/255
    {D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0x006E46FF},           // 28277/255, 18027/255, saturated
    {D3DBLEND_SRCALPHA, D3DBLEND_INVDESTALPHA, 0x00643219},  // Ad = 1: 25727/255, 12927/255, 6527/255
    {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, 0x0008082F},         // 2127/255, 2127/255, 12127/255
    {D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCCOLOR, 0x00C86432},  // 51127/255, 25627/255, 12877/255
    {D3DBLEND_SRCALPHASAT, D3DBLEND_ONE, 0x000A14F0},        // min(As, 1 − Ad) = 0
    {D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, 0x00693C91},      // as SRCALPHA / INVSRCALPHA
    {D3DBLEND_ONE, D3DBLEND_BOTHINVSRCALPHA, 0x00693C91},    // 26807/255, 15387/255, 37197/255
    {D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, 0x00693C91},
    {D3DBLEND_INVSRCCOLOR, D3DBLEND_INVSRCALPHA, 0x003047A0},  // 12397/255, 18167/255, 40857/255
    {D3DBLEND_DESTALPHA, D3DBLEND_ZERO, 0x00C86432},           // Ad = 1
    {0, 0, 0x00C86432},                                        // unknown factors: ONE, ZERO
};

TEST_F(RasterizerTest, BlendFactorPairs) {
    Surface* white = MakeSurface(1, 1, Bgrx32(), 0x00FFFFFF);
    for (const BlendCase& c : kBlendCases) {
        for (bool textured : {false, true}) {
            for (const PixelFormat& format : {Bgrx32(), Rgbx32()}) {
                SCOPED_TRACE(::testing::Message() << "factors " << c.source << "/" << c.destination
                                                  << (textured ? ", white texture" : ", no texture")
                                                  << ", red mask " << format.redMask);
                const bool bgr = format.redMask == 0xFF0000;
                auto pixel = [&](std::uint32_t rgb) {
                    return bgr ? rgb : ((rgb & 255) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 255);
                };
                Surface* target = MakeSurface(9, 2, format, pixel(0x000A14F0));
                RasterState s;
                s.target = target;
                s.texture = textured ? white : nullptr;
                s.blend = true;
                s.srcBlend = c.source;
                s.destBlend = c.destination;
                s.alphaOp = D3DTOP_SELECTARG2;
                TLVertex v[4];
                Quad(v, 0, 0, 9, 2, 0x80C86432);
                Draw(s, v);
                EXPECT_EQ(Count(target, pixel(c.expected)), 18);
            }
        }
    }
}

// White texels over black with blending by source alpha: the pixel shows the alpha used.
TEST_F(RasterizerTest, AlphaOperations) {
    struct Case {
        const char* name;
        std::uint32_t alphaOp;
        bool textureAlpha;
        std::uint32_t alpha;
    };
    const Case cases[] = {
        {"texel alpha", D3DTOP_SELECTARG1, true, 64},
        {"vertex alpha", D3DTOP_SELECTARG2, true, 128},
        {"product", D3DTOP_MODULATE, true, 32},  // (64·128 + 127) / 255
        {"texel without alpha channel", D3DTOP_SELECTARG1, false, 255},
        {"product without alpha channel", D3DTOP_MODULATE, false, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface* texture = MakeSurface(1, 1, c.textureAlpha ? ArgbFormat() : Bgrx32(), 0x40FFFFFF);
        Surface* target = MakeSurface(8, 2, Bgrx32());
        RasterState s;
        s.target = target;
        s.texture = texture;
        s.blend = true;
        s.srcBlend = D3DBLEND_SRCALPHA;
        s.destBlend = D3DBLEND_INVSRCALPHA;
        s.alphaOp = c.alphaOp;
        TLVertex v[4];
        Quad(v, 0, 0, 8, 2, 0x80FFFFFF);
        Draw(s, v);
        EXPECT_EQ(Count(target, c.alpha * 0x010101u), 16);
    }
}

// Diffuse colours differing per vertex are interpolated: blue 0 on the left, 255 on the right
// of a quad 4 wide gives 255·x/4 at centres 0..3, rounded half up.
TEST_F(RasterizerTest, GouraudShading) {
    Surface* target = MakeSurface(4, 1, Bgrx32());
    RasterState s;
    s.target = target;
    TLVertex v[4];
    Quad(v, 0, 0, 4, 1, 0xFF000000);
    v[1].color = v[3].color = 0xFF0000FF;
    Draw(s, v);
    const std::uint32_t expected[4] = {0, 64, 128, 191};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Get(target, x, 0), expected[x]) << "pixel " << x;
}

// Triangles wound clockwise on screen are drawn by default; mirrored quads are culled unless
// culling is off, and culling clockwise ones keeps only the mirrored.
TEST_F(RasterizerTest, CullingOfMirroredQuads) {
    struct Case {
        const char* name;
        std::uint32_t cull;
        bool mirrored;
        int turns;  // quarter turns of the corners
        int pixels;
    };
    const Case cases[] = {
        {"default", D3DCULL_CCW, false, 0, 16},
        {"turned", D3DCULL_CCW, false, 1, 16},
        {"turned twice", D3DCULL_CCW, false, 2, 16},
        {"mirrored", D3DCULL_CCW, true, 0, 0},
        {"mirrored and turned", D3DCULL_CCW, true, 3, 0},
        {"no culling", D3DCULL_NONE, false, 0, 16},
        {"no culling, mirrored", D3DCULL_NONE, true, 1, 16},
        {"clockwise culled", D3DCULL_CW, false, 2, 0},
        {"clockwise culled, mirrored", D3DCULL_CW, true, 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface* target = MakeSurface(8, 8, Bgrx32());
        RasterState s = Counting(target);
        s.cullMode = c.cull;
        // Corners top-left, top-right, bottom-right, bottom-left of the square (2,2)-(6,6).
        float x[4] = {2, 6, 6, 2}, y[4] = {2, 2, 6, 6};
        if (c.mirrored) std::swap(x[0], x[1]), std::swap(x[2], x[3]);
        TLVertex v[4];
        Quad(v, 0, 0, 0, 0, 0xFF101010);
        const int strip[4] = {0, 1, 3, 2};
        for (int k = 0; k < 4; ++k)
            v[strip[k]].sx = x[(k + c.turns) % 4], v[strip[k]].sy = y[(k + c.turns) % 4];
        Draw(s, v);
        EXPECT_EQ(Count(target, 0x00101010), c.pixels);
    }
}

// Quads reaching past every edge write only the target's own pixels: the padding at the end of
// each row (width 13, rows of 16 pixels) keeps its value.
TEST_F(RasterizerTest, NothingIsWrittenOutsideTheTarget) {
    struct Case {
        const char* name;
        float x0, y0, x1, y1;
        int pixels;
    };
    const Case cases[] = {
        {"left", -20, 2, 3, 5, 9},
        {"right", 10, 2, 40, 5, 9},
        {"top", 2, -30, 5, 3, 9},
        {"bottom", 2, 6, 5, 50, 9},
        {"all round", -9, -9, 30, 30, 13 * 9},
        {"outside", 20, 0, 30, 9, 0},
        {"far outside", -9000, 0, -8500, 9, 0},
    };
    Surface* white = MakeSurface(1, 1, Bgrx32(), 0x00FFFFFF);
    for (const Case& c : cases) {
        for (bool textured : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (textured ? ", textured" : ""));
            Surface* target = MakeSurface(13, 9, Bgrx32());
            ASSERT_GE(target->Pitch(), 16 * 4);
            for (int y = 0; y < 9; ++y) {
                std::memset(target->Pixels() + y * target->Pitch() + 13 * 4, 0x5A, target->Pitch() - 13 * 4);
            }
            RasterState s = Counting(target);
            s.texture = textured ? white : nullptr;
            TLVertex v[4];
            Quad(v, c.x0, c.y0, c.x1, c.y1, 0xFF101010);
            Draw(s, v);
            EXPECT_EQ(Count(target, 0x00101010), c.pixels);
            for (int y = 0; y < 9; ++y) {
                for (int b = 13 * 4; b < target->Pitch(); ++b) {
                    ASSERT_EQ(target->Pixels()[y * target->Pitch() + b], 0x5A);
                }
            }
        }
    }
}

// Targets of 8, 16 and 24 bits: channels stored truncated to their widths, read back widened;
// an 8-bit target stores the nearest entry of its palette.
TEST_F(RasterizerTest, OtherTargetFormats) {
    struct Case {
        const char* name;
        PixelFormat format;
        std::uint32_t expected;  // additive 0x00C86432 over black, stored
    };
    const Case cases[] = {
        {"5-6-5", RgbFormat(16, 0xF800, 0x07E0, 0x001F), (200 >> 3) << 11 | (100 >> 2) << 5 | (50 >> 3)},
        {"5-5-5", RgbFormat(16, 0x7C00, 0x03E0, 0x001F), (200 >> 3) << 10 | (100 >> 3) << 5 | (50 >> 3)},
        {"24-bit", RgbFormat(24, 0xFF0000, 0xFF00, 0xFF), 0xC86432},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface* target = MakeSurface(3, 3, c.format);
        RasterState s = Counting(target);
        TLVertex v[4];
        Quad(v, 0, 0, 2, 2, 0xFFC86432);
        Draw(s, v);
        EXPECT_EQ(Count(target, c.expected), 4);
    }
    std::uint32_t entries[256];
    for (std::uint32_t i = 0; i < 256; ++i) entries[i] = i * 0x010101;  // a grey ramp (0x00BBGGRR)
    entries[7] = 0x003264C8;                                            // red 200, green 100, blue 50
    Palette* palette = nullptr;
    ASSERT_EQ(display->CreatePalette(0, entries, &palette, nullptr), DD_OK);
    Surface* indexed = MakeSurface(3, 3, IndexedFormat());
    indexed->SetPalette(palette);
    palette->Release();
    RasterState s = Counting(indexed);
    TLVertex v[4];
    Quad(v, 0, 0, 2, 2, 0xFFC86432);
    Draw(s, v);
    EXPECT_EQ(Count(indexed, 7), 4);
    EXPECT_EQ(Count(indexed, 0), 5);
}
