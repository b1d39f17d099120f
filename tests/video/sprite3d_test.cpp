/*
 * Tests the 3D sprite layer. It covers building a four-vertex quad from a texture sprite, freeing
 * it, zooming and rotating its corners, drawing it between Start3D and Stop3D, and how the
 * Direct3D device and its render states are made, kept and dropped. Most tests call Open3D, then
 * make quads from sprites that Texture fills with one colour. TearDown frees every 3D sprite and
 * resets the forced Direct3D failures, so no test's state reaches the next. Device state is read
 * back through Sprite3DDevice, and drawn pixels through BackPixel.
 */
#include "video/sprite3d.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"
#include "platform/raster/direct3d.h"
#include "tests/video/screen_fixture.h"
#include "video/sprite.h"

using namespace platform;

namespace {

// One expected quad corner in whole screen pixels, compared exactly with the float vertex
// coordinates.
struct Corner {
    std::int32_t x;
    std::int32_t y;
};

class Sprite3DTest : public ScreenTest {
  protected:
    // Both forced failures are cleared, so every test starts with device enumeration and device
    // creation succeeding.
    void SetUp() override {
        ScreenTest::SetUp();
        SetDirect3DFailures(false, false);
    }
    void TearDown() override {
        // 3D sprites are freed before the base fixture tears the screen down, and the failure
        // switches are reset here as well as in SetUp.
        FreeAllSprites3D();
        SetDirect3DFailures(false, false);
        ScreenTest::TearDown();
    }
    // The ASSERT inside this void helper only leaves the helper, not the calling test.
    void Open3D() {
        Open();
        ASSERT_EQ(InitSprite3D(), 1);
    }
    // A texture sprite of one colour (a pixel value of the screen).
    SpriteHandle Texture(std::int32_t w, std::int32_t h, std::uint32_t pixel,
                         std::uint16_t flags = kSpriteTexture) {
        // Every pixel is written as 4 bytes, at x * 4 within rows of Pitch bytes, so the screen
        // must be 4 bytes a pixel.
        SpriteHandle sprite = CreateSprite(DynamicNumber, w, h, flags);
        auto* surface = static_cast<Surface*>(FindSprite(sprite)->surface);
        for (std::int32_t y = 0; y < h; ++y) {
            for (std::int32_t x = 0; x < w; ++x) {
                WritePixel(surface->Pixels() + y * surface->Pitch() + x * 4, 4, pixel);
            }
        }
        surface->Touch();
        return sprite;
    }
    // Only valid while a device exists, that is after a successful Start3D, since Sprite3DDevice
    // can be null.
    static std::uint32_t RenderState(std::uint32_t state) {
        std::uint32_t value = 0;
        Sprite3DDevice()->GetRenderState(state, &value);
        return value;
    }
    // The record keeps its vertices in the order top-left, top-right, bottom-left, bottom-right
    // (see the creation test), so the mapping visits the corners clockwise.
    static void ExpectCorners(const Sprite3DRecord* s, const Corner (&expected)[4]) {
        const int vertex[4] = {0, 1, 3, 2};  // top-left, top-right, bottom-right, bottom-left
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(s->vertices[vertex[k]].sx, float(expected[k].x)) << "corner " << k;
            EXPECT_EQ(s->vertices[vertex[k]].sy, float(expected[k].y)) << "corner " << k;
        }
    }
    // The callback adds one for each live record; its result stays non-zero, so the walk is never
    // cut short.
    static int LiveSprites3D() {
        int count = 0;
        ForEachObject(
            Sprite3DRegistry, [](ObjectNumber, void*, void* n) { return ++*static_cast<int*>(n) > 0; },
            &count);
        return count;
    }
};

// The handle is the record's own address. The quad starts at (0, 0) with the sprite's size, an
// opaque white colour and texture coordinates 0 to 1.
TEST_F(Sprite3DTest, CreationFillsTheQuadFromTheSprite) {
    Open3D();
    SpriteHandle sprite = Texture(64, 32, 0);
    Sprite3DHandle s3 = CreateSprite3D(DynamicNumber, sprite);
    ASSERT_NE(s3, 0);
    const Sprite3DRecord* r = FindSprite3D(s3);
    ASSERT_EQ(reinterpret_cast<Sprite3DHandle>(r), s3);
    EXPECT_EQ(r->surface, FindSprite(sprite)->surface);
    EXPECT_EQ(r->width, 64);
    EXPECT_EQ(r->height, 32);
    EXPECT_EQ(r->angle, 0);
    EXPECT_EQ(r->flags, kSpriteTexture);
    const TLVertex expected[4] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                  {64, 0, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                                  {0, 32, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                                  {64, 32, 0, 1, 0xFFFFFFFF, 0, 1, 1}};
    for (int k = 0; k < 4; ++k) {
        // memcmp compares the whole TLVertex bytewise, so every field must match exactly, not only
        // sx and sy.
        EXPECT_EQ(std::memcmp(&r->vertices[k], &expected[k], sizeof(TLVertex)), 0) << "vertex " << k;
    }
    // A numbered 3D sprite also answers with its record's address.
    Sprite3DHandle numbered = CreateSprite3D(3, sprite);
    EXPECT_EQ(numbered, reinterpret_cast<Sprite3DHandle>(FindSprite3D(3)));
}

// A sprite without kSpriteTexture, or a sprite number with no sprite, gives 0 and leaves no
// record, whether the 3D sprite was dynamic or numbered.
TEST_F(Sprite3DTest, OnlyTextureSpritesBecome3DSprites) {
    Open3D();
    SpriteHandle plain = CreateSprite(DynamicNumber, 16, 16, 0);
    ASSERT_NE(plain, 0);
    EXPECT_EQ(CreateSprite3D(DynamicNumber, plain), 0);
    EXPECT_EQ(CreateSprite3D(DynamicNumber, 5), 0);  // no sprite numbered 5
    EXPECT_EQ(CreateSprite3D(4, plain), 0);
    EXPECT_EQ(FindSprite3D(4), nullptr);
    EXPECT_EQ(Sprite3DRegistry->dynamicHead, nullptr);  // the failed dynamic records are gone
    EXPECT_EQ(LiveSprites3D(), 0);
}

// Freeing a 3D sprite leaves the texture sprite it was made from. FreeAllSprites3D also drops the
// registry, which is then null.
TEST_F(Sprite3DTest, FreeingLeavesTheSprite) {
    Open3D();
    SpriteHandle sprite = Texture(8, 8, 0x00FFFFFF);
    Sprite3DHandle s3 = CreateSprite3D(DynamicNumber, sprite);
    FreeSprite3D(s3);
    EXPECT_EQ(LiveSprites3D(), 0);
    EXPECT_NE(FindSprite(sprite), nullptr);
    CreateSprite3D(DynamicNumber, sprite);
    CreateSprite3D(7, sprite);
    FreeAllSprites3D();
    EXPECT_EQ(Sprite3DRegistry, nullptr);
    EXPECT_NE(FindSprite(sprite), nullptr);
}

// Corners from tests/video/sprite3d_rotation_reference.py; those of 640 at 0, 45 and 405 and
// of 100 at 30 were also worked out by hand, with the steps that script follows.
TEST_F(Sprite3DTest, RotationTable) {
    // Expected corners are taken as they come from the reference steps, including the 639/640
    // values at angle 0, so they must not be rounded to a neat square.
    struct Case {
        std::int32_t size, height, angle;
        Corner corners[4];  // top-left, top-right, bottom-right, bottom-left
    };
    const Case cases[] = {
        {640, 640, 0, {{0, 0}, {639, 0}, {640, 639}, {0, 640}}},
        {640, 640, 45, {{320, -132}, {772, 319}, {320, 772}, {-132, 320}}},
        {640, 640, 405, {{320, -132}, {772, 319}, {320, 772}, {-132, 320}}},
        {640, 640, -30, {{-117, 202}, {437, -117}, {757, 437}, {202, 757}}},
        {100, 100, 30, {{31, -18}, {118, 31}, {68, 118}, {-18, 68}}},
        {200, 100, 0, {{50, -50}, {199, 0}, {150, 149}, {0, 100}}},  // not a rigid rotation
    };
    Open3D();
    // One quad serves every case: each case zooms first, which rebuilds an axis-aligned quad, so
    // the previous case's rotation does not carry over.
    Sprite3DHandle s3 = CreateSprite3D(DynamicNumber, Texture(64, 64, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size << "x" << c.height << " at " << c.angle);
        ZoomSprite3D(s3, c.size, c.height);
        RotateSprite3D(s3, c.angle, 0);
        ExpectCorners(FindSprite3D(s3), c.corners);
        EXPECT_EQ(FindSprite3D(s3)->angle, 0);  // absolute rotations store 0
    }
}

// Zooming rebuilds the quad at (0, 0) with the new size, dropping the rotated corners but keeping
// the stored angle.
TEST_F(Sprite3DTest, ZoomAfterRotationIsAxisAligned) {
    Open3D();
    Sprite3DHandle s3 = CreateSprite3D(DynamicNumber, Texture(64, 64, 0));
    RotateSprite3D(s3, 30, 1);
    ZoomSprite3D(s3, 100, 50);
    const Sprite3DRecord* r = FindSprite3D(s3);
    ExpectCorners(r, {{0, 0}, {100, 0}, {100, 50}, {0, 50}});
    EXPECT_EQ(r->width, 100);
    EXPECT_EQ(r->height, 50);
    EXPECT_EQ(r->angle, 30);  // zooming keeps the accumulated angle
}

// The zoom before each relative rotation resets the corners, so the relative rotation starts from
// the upright quad plus the stored angle: 30 + 15 gives the 45 corners of the rotation table.
TEST_F(Sprite3DTest, RelativeRotationAccumulates) {
    Open3D();
    Sprite3DHandle s3 = CreateSprite3D(DynamicNumber, Texture(64, 64, 0));
    ZoomSprite3D(s3, 640, 640);
    RotateSprite3D(s3, 30, 1);
    ZoomSprite3D(s3, 640, 640);
    RotateSprite3D(s3, 15, 1);  // from 30: as absolute 45
    ExpectCorners(FindSprite3D(s3), {{320, -132}, {772, 319}, {320, 772}, {-132, 320}});
    EXPECT_EQ(FindSprite3D(s3)->angle, 45);
    // After this absolute rotation the stored angle is 0, so a relative 10 gives the corners of an
    // absolute 10.
    RotateSprite3D(s3, 45, 0);
    RotateSprite3D(s3, 10, 1);  // an absolute rotation stored 0: as absolute 10
    ExpectCorners(FindSprite3D(s3), {{60, -50}, {690, 60}, {579, 690}, {-50, 579}});
    EXPECT_EQ(FindSprite3D(s3)->angle, 10);
}

// The relative sum wraps as a 32-bit value for any caller angle: the corners are those of
// an absolute rotation by the wrapped sum, and the stored angle is its low 16 bits.
TEST_F(Sprite3DTest, RelativeRotationOfExtremeAnglesWraps) {
    Open3D();
    SpriteHandle texture = Texture(8, 8, 0);
    struct Case {
        std::int32_t first, second;
    };
    const Case cases[] = {
        {100, INT32_MAX}, {-100, INT32_MIN}, {32767, INT32_MAX}, {-32768, -1}, {INT32_MIN, INT32_MIN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " then " << c.second);
        // Each case makes two new dynamic 3D sprites from the same texture; TearDown frees them
        // all.
        Sprite3DHandle relative = CreateSprite3D(DynamicNumber, texture);
        Sprite3DHandle absolute = CreateSprite3D(DynamicNumber, texture);
        ZoomSprite3D(relative, 100, 100);
        ZoomSprite3D(absolute, 100, 100);
        RotateSprite3D(relative, c.first, 1);
        // The stored angle is 16 bits and is sign-extended back to 32. The sum is done in unsigned
        // arithmetic so that the wrap is defined.
        const std::int16_t stored = FindSprite3D(relative)->angle;
        RotateSprite3D(relative, c.second, 1);
        const auto sum =
            static_cast<std::int32_t>(std::uint32_t(c.second) + std::uint32_t(std::int32_t{stored}));
        RotateSprite3D(absolute, sum, 0);
        EXPECT_EQ(FindSprite3D(relative)->angle, static_cast<std::int16_t>(sum));
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(FindSprite3D(relative)->vertices[k].sx, FindSprite3D(absolute)->vertices[k].sx);
            EXPECT_EQ(FindSprite3D(relative)->vertices[k].sy, FindSprite3D(absolute)->vertices[k].sy);
        }
    }
}

// A 3D sprite zoomed far beyond the rasteriser's guard band still shows its visible part.
TEST_F(Sprite3DTest, AHugeQuadOverTheScreenDrawsItsVisiblePart) {
    // At 20000 × 20000 placed at (-9000, -9500) the quad spans x -9000 to 11000 and y -9500 to
    // 10500, covering the whole screen. The red texels are not keyed out, so no pixel may stay
    // black.
    Open3D();
    Sprite3DHandle s3 = CreateSprite3D(DynamicNumber, Texture(64, 64, 0x00FF0000));
    ZoomSprite3D(s3, 20000, 20000);
    ClearScreen(0);
    ASSERT_EQ(Start3D(), 1);
    DisplaySprite3D(s3, -9000, -9500);
    Stop3D();
    const headless::Frame frame = headless::FrameOf(*ScreenBackBuffer);
    std::size_t black = 0;
    for (std::uint32_t pixel : frame.pixels) black += pixel == 0;
    EXPECT_EQ(black, 0u);
}

// A failed creation under a number in use leaves the 3D sprite there as it was, as
// CatchSprite and CatchSound do.
TEST_F(Sprite3DTest, FailedCreationKeepsThe3DSpriteUnderItsNumber) {
    Open3D();
    SpriteHandle texture = Texture(16, 8, 0);
    ASSERT_NE(CreateSprite3D(3, texture), 0);
    // Kept by address, so the check proves that the same record, not a new one, is still under
    // number 3.
    const Sprite3DRecord* kept = FindSprite3D(3);
    SpriteHandle plain = CreateSprite(DynamicNumber, 16, 16, 0);
    EXPECT_EQ(CreateSprite3D(3, plain), 0);
    EXPECT_EQ(CreateSprite3D(3, 5), 0);  // no sprite numbered 5
    ASSERT_EQ(FindSprite3D(3), kept);
    EXPECT_EQ(kept->width, 16);
    EXPECT_EQ(kept->surface, FindSprite(texture)->surface);
}

// Alpha 128 over black with the scene's source alpha / inverse source alpha: white texels
// show 128; alpha 256 keeps only its low byte, 0, and draws nothing.
TEST_F(Sprite3DTest, AlphaReachesTheVertexColour) {
    Open3D();
    // White texels over the black back buffer: the blended result equals the alpha's low byte in
    // every channel. -1 keeps 0xFF and shows full white.
    Sprite3DHandle s3 = CreateSprite3D(DynamicNumber, Texture(4, 4, 0x00FFFFFF));
    struct Case {
        std::int32_t alpha;
        std::uint32_t pixel;
    };
    const Case cases[] = {{128, 0x00808080}, {256, 0}, {255, 0x00FFFFFF}, {-1, 0x00FFFFFF}};
    ASSERT_EQ(Start3D(), 1);
    // Quads are 4 pixels wide and 10 apart, so the two corner checks of one case never see another
    // case's quad.
    std::int32_t x = 0;
    for (const Case& c : cases) {
        DisplaySprite3D(s3, x, 10, c.alpha);
        EXPECT_EQ(BackPixel(x, 10), c.pixel) << "alpha " << c.alpha;
        EXPECT_EQ(BackPixel(x + 3, 13), c.pixel) << "alpha " << c.alpha;
        x += 10;
    }
    Stop3D();
}

// A 2×2 texture zoomed to 4×4 at (10, 20): blocks of one texel each; black texels keyed out.
TEST_F(Sprite3DTest, DisplayDrawsTheTexturedQuad) {
    // Texel (0, 0) is red and texel (1, 1) is blue, the second written one row plus 4 bytes in.
    // The two black texels are keyed out.
    Open3D();
    SpriteHandle sprite = Texture(2, 2, 0);
    auto* surface = static_cast<Surface*>(FindSprite(sprite)->surface);
    WritePixel(surface->Pixels(), 4, 0x00FF0000);
    WritePixel(surface->Pixels() + surface->Pitch() + 4, 4, 0x000000FF);
    surface->Touch();
    Sprite3DHandle s3 = CreateSprite3D(DynamicNumber, sprite);
    ZoomSprite3D(s3, 4, 4);
    ClearScreen(0x00123456);
    // Read back rather than compared with 0x00123456, so the expectation is in the screen's own
    // pixel format.
    const std::uint32_t background = BackPixel(0, 0);
    ASSERT_EQ(Start3D(), 1);
    // Set after Start3D, because without a device the call does nothing.
    Sprite3DBlendingMode(2, 1);  // copy
    DisplaySprite3D(s3, 10, 20);
    Stop3D();
    // The window reaches 2 pixels beyond the 4 × 4 quad, so any drawing outside it is caught.
    for (std::int32_t y = 18; y < 26; ++y) {
        for (std::int32_t x = 8; x < 16; ++x) {
            std::uint32_t expected = background;
            if (x >= 10 && x < 12 && y >= 20 && y < 22) expected = 0x00FF0000;
            if (x >= 12 && x < 14 && y >= 22 && y < 24) expected = 0x000000FF;
            EXPECT_EQ(BackPixel(x, y), expected) << "pixel " << x << "," << y;
        }
    }
}

// Start3D puts source alpha / inverse source alpha, alpha blending and the colour key back on. A
// mode set inside a scene survives Stop3D until the next Start3D.
TEST_F(Sprite3DTest, BlendingModeLastsUntilTheNextScene) {
    Open3D();
    Sprite3DBlendingMode(2, 2);  // no device yet: nothing happens
    EXPECT_EQ(Sprite3DDevice(), nullptr);
    ASSERT_EQ(Start3D(), 1);
    EXPECT_EQ(RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_SRCALPHA);
    EXPECT_EQ(RenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(RenderState(D3DRENDERSTATE_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(RenderState(D3DRENDERSTATE_COLORKEYENABLE), 1u);
    Sprite3DBlendingMode(5, 8);
    EXPECT_EQ(RenderState(D3DRENDERSTATE_SRCBLEND), 5u);
    EXPECT_EQ(RenderState(D3DRENDERSTATE_DESTBLEND), 8u);
    Stop3D();
    EXPECT_EQ(RenderState(D3DRENDERSTATE_DESTBLEND), 8u);
    ASSERT_EQ(Start3D(), 1);
    EXPECT_EQ(RenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_SRCALPHA);
    EXPECT_EQ(RenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_INVSRCALPHA);
    Stop3D();
}

// Alpha-channel sprites turn the key off and multiply the alphas; others turn it back on.
TEST_F(Sprite3DTest, AlphaChannelSpritesSwitchTheKey) {
    // The blend and key states are set for each draw, so each one is read straight after its
    // DisplaySprite3D call.
    Open3D();
    Sprite3DHandle keyed = CreateSprite3D(DynamicNumber, Texture(4, 4, 0x00FFFFFF));
    Sprite3DHandle alpha =
        CreateSprite3D(DynamicNumber, Texture(4, 4, 0x80FFFFFF, kSpriteTexture | kSpriteAlpha));
    ASSERT_NE(alpha, 0);
    ASSERT_EQ(Start3D(), 1);
    std::uint32_t op = 0;
    DisplaySprite3D(alpha, 0, 0);
    EXPECT_EQ(RenderState(D3DRENDERSTATE_COLORKEYENABLE), 0u);
    Sprite3DDevice()->GetTextureStageState(0, D3DTSS_ALPHAOP, &op);
    EXPECT_EQ(op, D3DTOP_MODULATE);
    EXPECT_EQ(BackPixel(1, 1), 0x00808080u);  // texel alpha 128 × vertex alpha 255
    DisplaySprite3D(keyed, 10, 0);
    EXPECT_EQ(RenderState(D3DRENDERSTATE_COLORKEYENABLE), 1u);
    Sprite3DDevice()->GetTextureStageState(0, D3DTSS_ALPHAOP, &op);
    EXPECT_EQ(op, D3DTOP_SELECTARG2);
    Stop3D();
}

// Stop3D with no device or no open scene leaves things unchanged. A second Start3D inside a scene
// gives 0 and leaves that scene open.
TEST_F(Sprite3DTest, StopWithoutASceneDoesNothing) {
    Open3D();
    Stop3D();
    EXPECT_EQ(Sprite3DDevice(), nullptr);
    ASSERT_EQ(Start3D(), 1);
    EXPECT_EQ(Start3D(), 0);  // a scene is open already
    EXPECT_TRUE(Sprite3DDevice()->InScene());
    Stop3D();
    EXPECT_FALSE(Sprite3DDevice()->InScene());
    Stop3D();
    EXPECT_FALSE(Sprite3DDevice()->InScene());
    ASSERT_EQ(Start3D(), 1);
    Stop3D();
}

// The first Start3D makes one device aimed at the back buffer. CloseScreen releases it, and after
// the screen is reopened, the next Start3D makes one again for the new back buffer.
TEST_F(Sprite3DTest, DeviceGoesWithTheScreenAndComesBack) {
    Open3D();
    const int devices = LiveDirect3DDeviceCount();
    ASSERT_EQ(Start3D(), 1);
    Stop3D();
    EXPECT_EQ(Sprite3DDevice()->RenderTarget(), ScreenBackBuffer);
    EXPECT_TRUE(Sprite3DDevice()->DeviceGuid() == IID_IDirect3DHALDevice);  // the last one reported
    EXPECT_EQ(LiveDirect3DDeviceCount(), devices + 1);
    CloseScreen();
    EXPECT_EQ(Sprite3DDevice(), nullptr);
    EXPECT_EQ(LiveDirect3DDeviceCount(), devices);
    ASSERT_EQ(OpenScreen(640, 480, 32, "Quorvelt"), 1);
    ASSERT_EQ(Start3D(), 1);
    EXPECT_EQ(Sprite3DDevice()->RenderTarget(), ScreenBackBuffer);
    Stop3D();
}

// With enumeration forced to fail, Start3D still succeeds, on the software RGB device.
TEST_F(Sprite3DTest, FailedEnumerationFallsBackToTheSoftwareDevice) {
    Open3D();
    SetDirect3DFailures(true, false);
    ASSERT_EQ(Start3D(), 1);
    EXPECT_TRUE(Sprite3DDevice()->DeviceGuid() == IID_IDirect3DRGBDevice);
    Stop3D();
}

// A failed device creation leaves no device, so Stop3D and Sprite3DBlendingMode must cope with
// null. The next Start3D tries again.
TEST_F(Sprite3DTest, FailedDeviceCreationIsTriedAgain) {
    Open3D();
    SetDirect3DFailures(false, true);
    EXPECT_EQ(Start3D(), 0);
    EXPECT_EQ(Sprite3DDevice(), nullptr);
    Stop3D();
    Sprite3DBlendingMode(2, 2);
    SetDirect3DFailures(false, false);
    ASSERT_EQ(Start3D(), 1);
    EXPECT_NE(Sprite3DDevice(), nullptr);
    Stop3D();
}

// This test skips Open3D, so the fixture has made no display object and InitSprite3D gives 0.
// Freeing with no registry, even twice, is harmless.
TEST_F(Sprite3DTest, InitNeedsTheDisplayObject) {
    ASSERT_EQ(ScreenDirectDraw, nullptr) << "the fixture starts every test without a display object";
    EXPECT_EQ(InitSprite3D(), 0);  // InitSprite has not run
    FreeAllSprites3D();
    FreeAllSprites3D();  // nothing left to do
}

}  // namespace
