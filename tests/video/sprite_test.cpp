/*
 * Exercises the sprite registry on a test screen: creating, painting, clipping, keying and
 * displaying sprites, lending one sprite as the drawing output, reusing numbers, restoring pixels
 * after the display is lost, and catching or loading pictures. The helpers paint sprites with
 * Pattern, whose value encodes each pixel's own coordinates, and then read the back buffer. That
 * way a single screen pixel tells which sprite pixel was copied there. Sprites opens the screen
 * before each test, while SpritesBeforeInit runs on the bare ScreenTest fixture.
 */
#include "video/sprite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "assets/assets.h"
#include "platform/window/key_state.h"
#include "runtime/event_pump.h"
#include "tests/run_folder.h"
#include "tests/video/screen_fixture.h"
#include "video/image_decoder.h"
#include "video/png_decoder.h"

using namespace platform;

namespace {

Surface* SurfaceOf(SpriteHandle sprite) { return static_cast<Surface*>(FindSprite(sprite)->surface); }

// A recognisable value for every pixel: never 0, so a copied pixel can't pass for an untouched one.
std::uint32_t Pattern(std::int32_t x, std::int32_t y) {
    // The low byte is x and the second byte is y, so for x and y below 256 FindCopy recovers them
    // with p & 255 and (p >> 8) & 255. For example, Pattern(10, 10) is 0x010A0A.
    return 0x010000u + std::uint32_t(y) * 256 + std::uint32_t(x);
}

void Paint(SpriteHandle sprite) {
    // Writes each pixel as four bytes at x * 4, so it fits only sprites whose surfaces hold 32-bit
    // pixels.
    Surface* s = SurfaceOf(sprite);
    for (std::int32_t y = 0; y < s->Height(); ++y) {
        for (std::int32_t x = 0; x < s->Width(); ++x)
            WritePixel(s->Pixels() + y * s->Pitch() + x * 4, 4, Pattern(x, y));
    }
}

std::uint32_t SpritePixel(SpriteHandle sprite, std::int32_t x, std::int32_t y) {
    Surface* s = SurfaceOf(sprite);
    return ReadPixel(s->Pixels() + y * s->Pitch() + x * 4, 4);
}

// A pixel of a 640 x 640 stage bitmap as a 32-bit sprite stores it. The file keeps rows
// bottom-up after its 54-byte header: its last stored row is the picture's top row.
std::uint32_t StagePixel(const unsigned char* bmp, std::int32_t x, std::int32_t y) {
    // Rows are 640 * 3 = 1920 bytes, already a multiple of 4, so no padding is skipped; y = 0
    // reads stored row 639.
    const unsigned char* bgr = bmp + 54 + (std::size_t(639 - y) * 640 + std::size_t(x)) * 3;
    // The stored bytes are blue, green, red, so blue lands in the low byte of the result.
    return std::uint32_t(bgr[0]) | std::uint32_t(bgr[1]) << 8 | std::uint32_t(bgr[2]) << 16;
}

// Whether the sprite holds the stage bitmap, checked at corners, edges and the middle.
bool ShowsStagePicture(SpriteHandle sprite, const unsigned char* bmp) {
    // Only these six points are compared, so two pictures that agree there pass as the same.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{639, 0}, std::pair{320, 320},
                        std::pair{5, 639}, std::pair{639, 639}}) {
        if (SpritePixel(sprite, x, y) != StagePixel(bmp, x, y)) return false;
    }
    return true;
}

class Sprites : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        Open();
    }
    // The back buffer rectangle that holds a copy of the sprite, as (left, top, right, bottom).
    struct Copied {
        // Left and top start at the screen's far edges and right and bottom at 0, so the first
        // non-zero pixel moves all four. If right is still 0 after a scan, nothing was drawn.
        std::int32_t left = 800, top = 600, right = 0, bottom = 0, sourceX = 0, sourceY = 0;
    };
    static Copied FindCopy() {
        Copied c;
        // Scans the whole 800 x 600 back buffer in row order. The first non-zero pixel met is the
        // copy's top-left corner, because every later pixel lies further right or lower, and its
        // Pattern value names the sprite pixel copied there. This relies on a screen cleared to 0
        // and on Pattern never being 0.
        for (std::int32_t y = 0; y < 600; ++y) {
            for (std::int32_t x = 0; x < 800; ++x) {
                std::uint32_t p = BackPixel(x, y);
                if (!p) continue;
                if (x <= c.left && y <= c.top)
                    c.sourceX = std::int32_t(p & 255), c.sourceY = std::int32_t((p >> 8) & 255);
                c.left = std::min(c.left, x), c.top = std::min(c.top, y);
                c.right = std::max(c.right, x + 1), c.bottom = std::max(c.bottom, y + 1);
            }
        }
        return c;
    }
};

}  // namespace

TEST_F(Sprites, DisplayClipsAgainstTheScreen) {
    struct Case {
        const char* name;
        std::int32_t x, y;
        bool drawn;
        std::int32_t left, top, right, bottom, sourceX, sourceY;
    };
    // The sprite is 100 x 50. At (-10, 20) its first 10 columns fall off the left, so screen
    // columns 0 to 89 hold sprite columns 10 to 99 and the corner reads source (10, 0). At (-99,
    // -49) only sprite pixel (99, 49) reaches screen pixel (0, 0).
    const Case kCases[] = {
        {"left edge", -10, 20, true, 0, 20, 90, 70, 10, 0},
        {"right edge", 750, 0, true, 750, 0, 800, 50, 0, 0},
        {"bottom edge", 0, 580, true, 0, 580, 100, 600, 0, 0},
        {"top-left corner", -99, -49, true, 0, 0, 1, 1, 99, 49},
        {"past the right", 800, 0, false, 0, 0, 0, 0, 0, 0},
        {"past the left", -100, 0, false, 0, 0, 0, 0, 0, 0},
        {"past the bottom", 0, 600, false, 0, 0, 0, 0, 0, 0},
    };
    SpriteHandle sprite = CreateSprite(DynamicNumber, 100, 50);
    Paint(sprite);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a black screen so that FindCopy sees only this draw.
        ClearScreen(0);
        DisplayTransparentSprite(sprite, c.x, c.y);
        Copied copy = FindCopy();
        if (!c.drawn) {
            EXPECT_EQ(copy.right, 0);
            continue;
        }
        EXPECT_EQ(copy.left, c.left);
        EXPECT_EQ(copy.top, c.top);
        EXPECT_EQ(copy.right, c.right);
        EXPECT_EQ(copy.bottom, c.bottom);
        EXPECT_EQ(copy.sourceX, c.sourceX);
        EXPECT_EQ(copy.sourceY, c.sourceY);
    }
}

TEST_F(Sprites, ClipSpriteChoosesTheDisplayedPart) {
    SpriteHandle sprite = CreateSprite(DynamicNumber, 100, 100);
    Paint(sprite);
    // A size reaching past the picture is cut at its edge. Since 10 + 500 exceeds 100, the width
    // is 100 - 10 = 90, and display starts at sprite pixel (10, 10).
    ClipSprite(sprite, 10, 10, 500, 500);
    EXPECT_EQ(FindSprite(sprite)->width, 90);
    EXPECT_EQ(FindSprite(sprite)->height, 90);
    DisplaySprite(sprite, 0, 0);
    EXPECT_EQ(BackPixel(0, 0), Pattern(10, 10));
    EXPECT_EQ(BackPixel(89, 89), Pattern(99, 99));
    EXPECT_EQ(BackPixel(90, 0), 0u);
    // As the checks below show, all four arguments at -1 bring back the whole 100 x 100 picture.
    ClipSprite(sprite, -1, -1, -1, -1);
    ClearScreen(0);
    DisplaySprite(sprite, 0, 0);
    EXPECT_EQ(BackPixel(0, 0), Pattern(0, 0));
    EXPECT_EQ(BackPixel(99, 99), Pattern(99, 99));
}

// Whatever the caller passes, the clipped size is worked out without overflow and kept in
// the fields' 16 bits; ordinary arguments are as before.
TEST_F(Sprites, ClipSpriteTakesExtremeArguments) {
    struct Case {
        std::int32_t x, y, width, height;
    };
    const Case cases[] = {{10, 20, INT32_MAX, INT32_MAX},
                          {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
                          {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
                          {INT32_MIN, 5, INT32_MAX, 1},
                          {-5, INT32_MAX, 3, INT32_MIN},
                          {10, 10, 500, 500}};
    SpriteHandle sprite = CreateSprite(DynamicNumber, 100, 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y << ", " << c.width << ", " << c.height);
        ClipSprite(sprite, c.x, c.y, c.width, c.height);
        // The expected size is worked out in 64 bits so that x + width can't wrap, then narrowed
        // to 16 bits like the record's fields. For (10, 20, INT32_MAX, INT32_MAX) on the 100 x 60
        // sprite, the width is 100 - 10 = 90 and the height is 60 - 20 = 40.
        const std::int64_t w = std::int64_t{c.x} + c.width > 100 ? 100 - std::int64_t{c.x} : c.width;
        const std::int64_t h = std::int64_t{c.y} + c.height > 60 ? 60 - std::int64_t{c.y} : c.height;
        EXPECT_EQ(FindSprite(sprite)->width, static_cast<std::int16_t>(w));
        EXPECT_EQ(FindSprite(sprite)->height, static_cast<std::int16_t>(h));
        EXPECT_EQ(FindSprite(sprite)->clipX, static_cast<std::int16_t>(c.x));
        // Both display calls run with each clip in place, the extreme ones included; their output
        // is not checked.
        DisplaySprite(sprite, 0, 0);
        DisplayTransparentSprite(sprite, -3, 7);
    }
}

TEST_F(Sprites, DefaultKeyAppliesToSpritesMadeAfterIt) {
    SpriteHandle before = CreateSprite(DynamicNumber, 8, 8);
    // Given DynamicNumber instead of a sprite, TransparentSpriteColor sets the key for sprites
    // created later, while the sprite made before keeps key 0. Magenta reads the same with red and
    // blue swapped, so this checks the stored value, not the channel order.
    TransparentSpriteColor(DynamicNumber, 0xFF00FF);
    SpriteHandle after = CreateSprite(DynamicNumber, 8, 8);
    ColorKey key{};
    ASSERT_EQ(SurfaceOf(before)->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.low, 0u);
    ASSERT_EQ(SurfaceOf(after)->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.low, 0x00FF00FFu);
    EXPECT_EQ(key.high, 0x00FF00FFu);
}

TEST_F(Sprites, TransparentDisplaySkipsKeyedPixelsOnly) {
    SpriteHandle sprite = CreateSprite(DynamicNumber, 4, 1);
    Surface* s = SurfaceOf(sprite);
    const std::uint32_t row[4] = {0x00FF00FF, 0x00FF00FE, 0x00123456, 0x00FF00FF};
    for (int x = 0; x < 4; ++x) WritePixel(s->Pixels() + 4 * x, 4, row[x]);
    TransparentSpriteColor(sprite, 0xFF00FF);
    ClearScreen(0x0A0B0C);
    DisplayTransparentSprite(sprite, 0, 0);
    // ClearScreen(0x0A0B0C) reads back as 0x000C0B0A, with its outer bytes swapped, and the keyed
    // pixels 0 and 3 keep that background.
    EXPECT_EQ(BackPixel(0, 0), 0x000C0B0Au);
    EXPECT_EQ(BackPixel(1, 0), 0x00FF00FEu) << "only exact magenta is transparent";
    EXPECT_EQ(BackPixel(2, 0), 0x00123456u);
    EXPECT_EQ(BackPixel(3, 0), 0x000C0B0Au);
    // The plain DisplaySprite ignores the key, so the magenta pixel is drawn.
    DisplaySprite(sprite, 0, 0);
    EXPECT_EQ(BackPixel(0, 0), 0x00FF00FFu);

    // Rows longer than a vector, with keyed pixels scattered through them and in the tail.
    SpriteHandle wide = CreateSprite(DynamicNumber, 37, 3);
    // Row y gets keyed pixels at x = y, y + 3, y + 6 and so on (1, 4, ..., 34 in row 1), so the
    // key falls at a different place in each row's tail.
    Paint(wide);
    Surface* w = SurfaceOf(wide);
    for (std::int32_t y = 0; y < 3; ++y) {
        for (std::int32_t x = y; x < 37; x += 3)
            WritePixel(w->Pixels() + y * w->Pitch() + 4 * x, 4, 0x00FF00FF);
    }
    TransparentSpriteColor(wide, 0xFF00FF);
    ClearScreen(0x0A0B0C);
    DisplayTransparentSprite(wide, 5, 7);
    for (std::int32_t y = 0; y < 3; ++y) {
        for (std::int32_t x = 0; x < 37; ++x) {
            bool keyed = x >= y && (x - y) % 3 == 0;
            // ASSERT stops at the first wrong pixel instead of reporting up to 111 of them.
            ASSERT_EQ(BackPixel(5 + x, 7 + y), keyed ? 0x000C0B0Au : Pattern(x, y)) << x << "," << y;
        }
    }
}

TEST_F(Sprites, OneSpriteAtATimeIsTheDrawingOutput) {
    SpriteHandle a = CreateSprite(DynamicNumber, 16, 16);
    SpriteHandle b = CreateSprite(DynamicNumber, 16, 16);
    // While a is the drawing output no other sprite can become one, so SpriteOutput(b) returns
    // null.
    DrawingOutput* output = SpriteOutput(a);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->kind, kOutputSprite);
    EXPECT_EQ(output->width, 16);
    EXPECT_EQ(output->pixelFormat, kFormatBGRX32);
    EXPECT_EQ(SpriteOutput(b), nullptr);
    std::int32_t pitch = 0;
    std::uint8_t* pixels = output->lockPixels(&pitch);
    ASSERT_NE(pixels, nullptr);
    // A row of 16 four-byte pixels needs at least 64 bytes.
    EXPECT_GE(pitch, 64);
    // Writes sprite pixel (1, 1): one pitch down and 4 bytes across.
    WritePixel(pixels + pitch + 4, 4, 0x00ABCDEF);
    EXPECT_NE(output->reacquireDC(), nullptr);
    // After release, the written pixel is visible through the sprite and b may become the output.
    output->release();
    EXPECT_EQ(SpritePixel(a, 1, 1), 0x00ABCDEFu);
    EXPECT_NE(SpriteOutput(b), nullptr);
    FreeSprite(b);  // freeing the output ends it
    EXPECT_NE(SpriteOutput(a), nullptr);
}

TEST_F(Sprites, HandlesAreDistinctAndNumbersAreReused) {
    SpriteHandle a = CreateSprite(DynamicNumber, 64, 64, kSpriteTexture);
    SpriteHandle b = CreateSprite(DynamicNumber, 64, 64, kSpriteTexture);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    // kSpriteTexture gives the surface exactly the texture capability.
    EXPECT_EQ(SurfaceOf(a)->Caps(), DDSCAPS_TEXTURE);
    // Freeing a must leave b intact: b still paints and displays in full.
    EXPECT_NE(FreeSprite(a), 0);
    Paint(b);
    DisplaySprite(b, 0, 0);
    EXPECT_EQ(BackPixel(63, 63), Pattern(63, 63));

    int surfaces = LiveSurfaceCount();
    // Creating under the fixed number 3 twice replaces the first sprite rather than adding a
    // second.
    EXPECT_NE(CreateSprite(3, 8, 8), 0);
    EXPECT_NE(CreateSprite(3, 8, 8), 0);
    EXPECT_EQ(LiveSurfaceCount(), surfaces + 1) << "the old sprite under 3 was freed";
    EXPECT_NE(FreeSprite(3), 0);
    // A second free of the same number finds nothing and returns 0.
    EXPECT_EQ(FreeSprite(3), 0);
    // A zero width and a width of 40000 are both refused with handle 0.
    EXPECT_EQ(CreateSprite(DynamicNumber, 0, 8), 0);
    EXPECT_EQ(CreateSprite(DynamicNumber, 40000, 8), 0);
}

TEST_F(Sprites, PixelsComeBackAfterTheDisplayWasLost) {
    struct Case {
        const char* name;
        std::uint16_t flags;
    };
    constexpr Case kCases[] = {
        {"plain", 0}, {"system memory", kSpriteSystemMemory}, {"texture", kSpriteTexture}};
    std::vector<SpriteHandle> sprites;
    for (const Case& c : kCases) {
        sprites.push_back(CreateSprite(DynamicNumber, 37, 23, c.flags));
        Paint(sprites.back());
    }
    headless::PostKeyUp(VK_TAB);  // Alt+Tab begins: the backup is taken here, once
    headless::Deactivate();
    FlipBuffers();
    EXPECT_EQ(SurfaceOf(sprites[0])->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(SurfaceOf(sprites[1])->IsLost(), DD_OK) << "system memory is kept";
    // Reactivating and flipping again must bring every surface back with its painted pixels,
    // corners included.
    headless::Activate();
    FlipBuffers();
    for (std::size_t k = 0; k < sprites.size(); ++k) {
        SCOPED_TRACE(kCases[k].name);
        EXPECT_EQ(SurfaceOf(sprites[k])->IsLost(), DD_OK);
        EXPECT_EQ(SpritePixel(sprites[k], 0, 0), Pattern(0, 0));
        EXPECT_EQ(SpritePixel(sprites[k], 36, 22), Pattern(36, 22));
        EXPECT_EQ(FindSprite(sprites[k])->backup, nullptr) << "the backup is freed once restored";
    }
}

TEST_F(Sprites, MemorySpritesHaveNoSurfaceAndAreNeverDisplayed) {
    // On the fixture's screen a memory sprite can't be made; the 64 x 48, 8-bit screen opened next
    // allows it.
    EXPECT_EQ(CreateSprite(DynamicNumber, 10, 4, kSpriteMemory), 0)
        << "only 8-bit pixels fit a memory sprite";
    ASSERT_EQ(OpenScreen(64, 48, 8, "t"), 1);
    SpriteHandle sprite = CreateSprite(DynamicNumber, 10, 4, kSpriteMemory);
    ASSERT_NE(sprite, 0);
    // A depth of -2 marks the memory sprite here. With no surface it has no output, yet setting a
    // key, displaying (which still returns DD_OK), losing and restoring the display, and freeing
    // must all go through.
    EXPECT_EQ(FindSprite(sprite)->depth, -2);
    EXPECT_EQ(SpriteOutput(sprite), nullptr);
    TransparentSpriteColor(sprite, 0xFF00FF);
    EXPECT_EQ(DisplaySprite(sprite, 0, 0), DD_OK);
    headless::Deactivate();
    FlipBuffers();
    headless::Activate();
    FlipBuffers();
    EXPECT_NE(FreeSprite(sprite), 0);
}

TEST_F(Sprites, NothingIsDrawnWhileInactive) {
    SpriteHandle sprite = CreateSprite(DynamicNumber, 10, 10);
    Paint(sprite);
    ScreenActive = false;
    DisplaySprite(sprite, 0, 0);
    // ScreenActive is set back right after the call, before the check.
    ScreenActive = true;
    EXPECT_EQ(BackPixel(0, 0), 0u);
}

TEST_F(Sprites, CatchingAStageBitmapMakesAFullSizeTextureTopRowFirst) {
    // This CatchSprite form takes no size. The record keeps the bitmap's 640 x 640 size and 24-bit
    // depth, while the surface holds 32-bit pixels top row first, which ShowsStagePicture checks.
    SpriteHandle sprite = CatchSprite(DynamicNumber, StagePicture1, kSpriteTexture);
    ASSERT_NE(sprite, 0);
    SpriteRecord* s = FindSprite(sprite);
    EXPECT_EQ(s->fullWidth, 640);
    EXPECT_EQ(s->fullHeight, 640);
    EXPECT_EQ(s->depth, 24);
    EXPECT_EQ(SurfaceOf(sprite)->Caps(), DDSCAPS_TEXTURE);
    // The key starts at {1, 1}, so reading back 0 proves that GetColorKey wrote it.
    ColorKey key{1, 1};
    ASSERT_EQ(SurfaceOf(sprite)->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.low, 0u) << "the default key";
    EXPECT_TRUE(ShowsStagePicture(sprite, StagePicture1));
}

TEST_F(Sprites, AFailedCatchLeavesTheSpriteUnderItsNumber) {
    ASSERT_NE(CatchSprite(5, StagePicture2, StagePicture2Size, 0), 0);
    // If the pictures matched at the sample points, the later checks couldn't tell a replaced
    // sprite from a kept one.
    ASSERT_FALSE(ShowsStagePicture(5, StagePicture3)) << "the two pictures must differ for this test";
    const int surfaces = LiveSurfaceCount();
    const char junk[] = "neither a bitmap nor a known picture";
    // A failed catch into a used number keeps the old sprite; into a free number it registers
    // nothing.
    EXPECT_EQ(CatchSprite(5, junk, sizeof junk, 0), 0);
    EXPECT_TRUE(ShowsStagePicture(5, StagePicture2));
    EXPECT_EQ(CatchSprite(6, junk, sizeof junk, 0), 0);
    EXPECT_EQ(FindSprite(6), nullptr) << "the number stays free";
    // The first 1000 bytes cut the 640 x 640 bitmap short, and that is refused too.
    EXPECT_EQ(CatchSprite(DynamicNumber, StagePicture3, 1000, 0), 0) << "a bitmap cut short";
    EXPECT_EQ(LiveSurfaceCount(), surfaces) << "failed catches leave no surface behind";
    // Recatching number 5 replaces its picture without changing the surface count.
    EXPECT_NE(CatchSprite(5, StagePicture3, StagePicture3Size, 0), 0);
    EXPECT_TRUE(ShowsStagePicture(5, StagePicture3));
    EXPECT_EQ(LiveSurfaceCount(), surfaces) << "the old surface went with the old sprite";
}

// Before InitSprite there is no registry: catching and loading fail, and the decoded
// picture's temporary block goes back all the same.
using SpritesBeforeInit = ScreenTest;
TEST_F(SpritesBeforeInit, CatchAndLoadFreeTheDecodedPicture) {
    // Registers only the PNG decoder, and resets again at the end so later tests don't inherit it.
    ResetImageDecoders();
    UsePNGImageDecoder();
    const std::string logo = std::string(TEST_SOURCE_DIR) + "/../assets/logo.png";
    // The live block count is taken before three failing calls (two catches from memory and one
    // load from a file) and must be equal afterwards.
    const std::size_t before = HeapLiveBlocks(MainHeap);
    EXPECT_EQ(CatchSprite(DynamicNumber, LogoImage, LogoImageSize, 0), 0);
    EXPECT_EQ(CatchSprite(3, LogoImage, 0), 0);
    EXPECT_EQ(LoadSprite(DynamicNumber, logo.c_str(), 0), 0);
    EXPECT_EQ(HeapLiveBlocks(MainHeap), before);
    ResetImageDecoders();
}

TEST_F(Sprites, LoadSpriteReadsAWholeFile) {
    RunFolder folder;
    // The bitmap is written to a file in the run's own folder, then loaded back from there.
    std::string path = folder.File("stage.bmp");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(StagePicture1, 1, StagePicture1Size, file);
    std::fclose(file);
    SpriteHandle sprite = LoadSprite(DynamicNumber, path.c_str(), 0);
    ASSERT_NE(sprite, 0);
    EXPECT_EQ(FindSprite(sprite)->fullWidth, 640);
    // A missing file and a null path both fail with 0.
    EXPECT_EQ(LoadSprite(DynamicNumber, (path + ".missing").c_str(), 0), 0);
    EXPECT_EQ(LoadSprite(DynamicNumber, nullptr, 0), 0);
    // The count is taken after the earlier loads, so only the load into number 7 is measured.
    std::size_t before = HeapLiveBlocks(MainHeap);
    EXPECT_NE(LoadSprite(7, path.c_str(), 0), 0);
    EXPECT_EQ(HeapLiveBlocks(MainHeap), before) << "the file's block went back";
}
