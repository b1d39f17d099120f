/*
 * These tests drive the drawing calls on sprites and images through the DrawingTest fixture. Each
 * one opens a headless screen, creates an output and brackets Plot, Box, Line, DrawImage and
 * DrawingMode between StartDrawing and StopDrawing. It then reads the result back as raw sprite
 * pixels, image colours or a character map. Together they show that Plot works on locked pixels
 * while Box, Line and the modes take a device context. They also check that the drawing mode
 * survives the switch between the two, and that StopDrawing or a new StartDrawing releases every
 * lock and context.
 */
#include "video/drawing.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/headless/headless_host.h"
#include "tests/video/drawing_fixture.h"

using namespace platform;

namespace {

// Stored 32-bit sprite pixels are 0x00RRGGBB.
constexpr std::uint32_t kWhitePixel = 0x00FFFFFF;
constexpr std::uint32_t kRedPixel = 0x00FF0000;

}  // namespace

// Colour is 0xBBGGRR, and each case gives the value stored at (3,2) for one screen format. For
// example, 5-6-5 red is 0xFF cut to its top 5 bits, 0x1F, shifted by 11, giving 0xF800. The "cut"
// case has red 0x0F and green 0x03, which give 0x0F >> 3 = 1 and 0x03 >> 2 = 0, so the result is
// 0x0800.
TEST_F(DrawingTest, PlotWritesEachScreenFormatsValueAtItsAddress) {
    struct Case {
        const char* name;
        std::int32_t depth;
        bool redLow;
        int greenBits;
        Colour colour;
        std::uint32_t expected;
    };
    constexpr Case kCases[] = {
        {"32-bit blue first (7): red", 32, false, 6, 0x0000FF, 0x00FF0000},
        {"32-bit blue first (7): mixed", 32, false, 6, 0x123456, 0x00563412},
        {"5-6-5 (3): white", 16, false, 6, 0xFFFFFF, 0xFFFF},
        {"5-6-5 (3): red", 16, false, 6, 0x0000FF, 0xF800},
        {"5-6-5 (3): green", 16, false, 6, 0x00FF00, 0x07E0},
        {"5-6-5 (3): low bits cut, not rounded", 16, false, 6, 0x00030F, 0x0800},
        {"5-5-5 (2): red", 16, false, 5, 0x0000FF, 0x7C00},
        {"5-5-5 (2): green", 16, false, 5, 0x00FF00, 0x03E0},
        {"8-bit palette (1): the low byte", 8, false, 6, 0x123456, 0x56},
        // The other formats go through the context and round each channel to nearest.
        {"32-bit red first (6)", 32, true, 6, 0x0000FF, 0x000000FF},
        {"24-bit blue first (5)", 24, false, 6, 0x0000FF, 0xFF0000},
    };
    // InitSprite has to succeed once before any OpenScreen in the loop can create sprites.
    ASSERT_NE(InitSprite(), nullptr);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The headless format switches are set before each OpenScreen, so every case opens its own
        // screen format.
        headless::SetRedInLowByte(c.redLow);
        headless::Set16BitGreenBits(c.greenBits);
        ASSERT_EQ(OpenScreen(64, 48, c.depth, "t"), 1);
        SpriteHandle sprite = CreateSprite(DynamicNumber, 8, 4);
        ASSERT_NE(StartDrawing(SpriteOutput(sprite)), nullptr);
        EXPECT_EQ(Plot(3, 2, c.colour), 1);
        StopDrawing();
        std::vector<std::uint32_t> pixels = SpritePixels(sprite);
        ASSERT_EQ(pixels.size(), 32u);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // In an 8-wide row-major sprite, index 2 * 8 + 3 = 19 is (3,2), and every other pixel
            // has to stay 0.
            EXPECT_EQ(pixels[i], i == 2 * 8 + 3 ? c.expected : 0u) << "pixel " << i;
        }
        FreeSprite(sprite);
    }
}

// The first Plot locks the sprite's pixels, and the later plots reuse that lock without moving the
// content version. Box is the first call that needs a context, so it swaps the lock for one.
TEST_F(DrawingTest, ConsecutivePlotsKeepTheSpriteLockedUntilAContextOperation) {
    Open(64, 48, 32);
    SpriteHandle sprite = CreateSprite(DynamicNumber, 6, 3);
    auto* surface = static_cast<Surface*>(FindSprite(sprite)->surface);
    ASSERT_NE(StartDrawing(SpriteOutput(sprite)), nullptr);
    Plot(0, 0, 0x0000FF);
    EXPECT_EQ(CurrentDrawing().access, kAccessLocked);
    std::uint32_t version = surface->ContentVersion();  // moves on every lock, unlock and context
    Plot(1, 0, 0x0000FF);
    Plot(2, 0, 0x0000FF);
    EXPECT_EQ(surface->ContentVersion(), version);
    Box(3, 1, 3, 2, 0xFFFFFF);
    EXPECT_EQ(CurrentDrawing().access, kAccessContext);
    StopDrawing();
    // After StopDrawing the surface must hold neither the lock nor the context.
    EXPECT_FALSE(surface->Busy());
    EXPECT_EQ(SpriteMap(sprite, {{'.', 0}, {'r', kRedPixel}, {'w', kWhitePixel}}),
              (std::vector<std::string>{"rrr...", "...www", "...www"}));
}

// The INT32_MIN/INT32_MAX case checks that extreme coordinates are rejected before any address is
// worked out from them.
TEST_F(DrawingTest, PlotOutsideTheOutputWritesNothing) {
    struct Case {
        const char* name;
        std::int32_t x, y;
    };
    constexpr Case kCases[] = {
        {"left", -1, 0}, {"right", 8, 0}, {"above", 0, -1}, {"below", 0, 4}, {"far", INT32_MIN, INT32_MAX},
    };
    Open(64, 48, 32);
    SpriteHandle sprite = CreateSprite(DynamicNumber, 8, 4);
    ImageHandle image = CreateImage(DynamicNumber, 8, 4);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(StartDrawing(SpriteOutput(sprite)), nullptr);
        EXPECT_EQ(Plot(c.x, c.y, 0xFFFFFF), 0);
        // Starting on the image also ends the sprite drawing, so each pass draws on both output
        // kinds.
        ASSERT_NE(StartDrawing(ImageOutput(image)), nullptr);
        EXPECT_EQ(Plot(c.x, c.y, 0xFFFFFF), 0);
        StopDrawing();
        EXPECT_EQ(SpritePixels(sprite), std::vector<std::uint32_t>(32, 0));
        for (std::int32_t y = 0; y < 4; ++y) {
            for (std::int32_t x = 0; x < 8; ++x) EXPECT_EQ(ImageColour(image, x, y), 0u);
        }
    }
}

namespace {

// A sprite-like output whose pixels can never be locked, drawn on through a memory context.
struct UnlockableOutput {
    // The state is static so that plain function pointers in DrawingOutput can reach it and the
    // test can count the calls.
    static inline HDC dc = nullptr;
    static inline int locks = 0, reacquired = 0, released = 0;
    // Returning nullptr stands for a lock that fails, and the count shows how often Plot asks.
    static std::uint8_t* Lock(std::int32_t*) {
        ++locks;
        return nullptr;
    }
    // This gives back the same memory context each time, so a context operation can still draw on
    // the image.
    static HDC Reacquire() {
        ++reacquired;
        return dc;
    }
    static void Release() { ++released; }
};

}  // namespace

TEST_F(DrawingTest, PlotWritesNothingWhenThePixelsCannotBeLockedAndContextsStillWork) {
    Open(64, 48, 32);
    ImageHandle image = CreateImage(DynamicNumber, 4, 4);
    UnlockableOutput::dc = CreateCompatibleDC(nullptr);
    SelectObject(UnlockableOutput::dc, reinterpret_cast<HBITMAP>(ImageID(image)));
    // The output is built by hand so its context is the memory DC holding the image, while its
    // lock callback always fails.
    DrawingOutput output{kOutputSprite,
                         nullptr,
                         UnlockableOutput::dc,
                         UnlockableOutput::Release,
                         nullptr,
                         0,
                         4,
                         4,
                         32,
                         kFormatBGRX32,
                         UnlockableOutput::Reacquire,
                         UnlockableOutput::Lock};
    ASSERT_NE(StartDrawing(&output), nullptr);
    EXPECT_EQ(Plot(1, 1, 0xFFFFFF), 0);
    EXPECT_EQ(Plot(2, 1, 0xFFFFFF), 0);
    // Two failed plots make only one lock attempt, so Plot does not retry after the lock has
    // failed once.
    EXPECT_EQ(UnlockableOutput::locks, 1);
    EXPECT_EQ(Box(0, 0, 2, 2, 0x0000FF), 1);  // takes the context back and draws there
    EXPECT_EQ(UnlockableOutput::reacquired, 1);
    StopDrawing();
    EXPECT_EQ(UnlockableOutput::released, 1);
    DeleteDC(UnlockableOutput::dc);
    // (1,1) lies inside the box and comes out red, while (2,1) was only plotted, which failed, so
    // it stays black.
    EXPECT_EQ(ImageColour(image, 1, 1), 0x0000FFu);
    EXPECT_EQ(ImageColour(image, 2, 1), 0u);
}

// Box takes x, y, width and height, and it clips at the output's edge. In the overhanging case,
// 4x4 at (4,2) on a 6x4 sprite leaves only 2x2.
TEST_F(DrawingTest, BoxesCoverExactlyTheirWidthTimesHeight) {
    struct Case {
        const char* name;
        std::int32_t x, y, width, height;
        std::vector<std::string> map;
    };
    const std::vector<Case> kCases = {
        {"1x1", 2, 1, 1, 1, {"......", "..r...", "......", "......"}},
        {"4x3", 0, 0, 4, 3, {"rrrr..", "rrrr..", "rrrr..", "......"}},
        {"overhanging", 4, 2, 4, 4, {"......", "......", "....rr", "....rr"}},
    };
    Open(64, 48, 32);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SpriteHandle sprite = CreateSprite(DynamicNumber, 6, 4);
        ASSERT_NE(StartDrawing(SpriteOutput(sprite)), nullptr);
        EXPECT_EQ(Box(c.x, c.y, c.width, c.height, 0x0000FF), 1);
        StopDrawing();
        EXPECT_EQ(SpriteMap(sprite, {{'.', 0}, {'r', kRedPixel}}), c.map);
        FreeSprite(sprite);
    }
}

// Line colours x 0..9 and not its end point at x = 10. The second MoveToEx returns the position
// that was current before it, and it must still be the 7,1 set before Line.
TEST_F(DrawingTest, LineColoursTheRunWithoutItsEndAndKeepsTheCurrentPosition) {
    Open(64, 48, 32);
    SpriteHandle sprite = CreateSprite(DynamicNumber, 12, 2);
    HDC dc = StartDrawing(SpriteOutput(sprite));
    ASSERT_NE(dc, nullptr);
    MoveToEx(dc, 7, 1, nullptr);
    EXPECT_EQ(Line(0, 0, 10, 0, 0x0000FF), 1);
    Point position{};
    MoveToEx(dc, 0, 0, &position);
    EXPECT_EQ(position.x, 7);
    EXPECT_EQ(position.y, 1);
    StopDrawing();
    EXPECT_EQ(SpriteMap(sprite, {{'.', 0}, {'r', kRedPixel}}),
              (std::vector<std::string>{"rrrrrrrrrr..", "............"}));
}

// The sprite is filled white, then outlined mode is set, and Plot(5,4) locks the pixels. The box
// border covers x 1..4 and y 1..3 but leaves (2,2) and (3,2) white. The inverting line then turns
// row 0 from white to black.
TEST_F(DrawingTest, OutlinedAndInvertingModesSurviveTheSwitchFromLockedPixels) {
    Open(64, 48, 32);
    SpriteHandle sprite = CreateSprite(DynamicNumber, 6, 5);
    ASSERT_NE(StartDrawing(SpriteOutput(sprite)), nullptr);
    Box(0, 0, 6, 5, 0xFFFFFF);
    EXPECT_EQ(DrawingMode(kDrawOutlined), 1);
    Plot(5, 4, 0x0000FF);       // locks the pixels: the next box takes a new context
    Box(1, 1, 4, 3, 0x0000FF);  // still hollow inside
    DrawingMode(kDrawInverting);
    Line(0, 0, 6, 0, 0x123456);  // inverts whatever the pen colour
    StopDrawing();
    EXPECT_EQ(SpriteMap(sprite, {{'k', 0}, {'W', kWhitePixel}, {'R', kRedPixel}}),
              (std::vector<std::string>{"kkkkkk", "WRRRRW", "WRWWRW", "WRRRRW", "WWWWWR"}));
}

// StartDrawing(nullptr) fails. In both passes, before any drawing and after a finished one, every
// call returns 0 and the sprite stays black.
TEST_F(DrawingTest, NothingIsDrawnOutsideStartAndStop) {
    Open(64, 48, 32);
    SpriteHandle sprite = CreateSprite(DynamicNumber, 4, 4);
    ImageHandle image = CreateImage(DynamicNumber, 2, 2);
    EXPECT_EQ(StartDrawing(nullptr), nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "never started" : "after StopDrawing");
        EXPECT_EQ(Plot(0, 0, 0xFFFFFF), 0);
        EXPECT_EQ(Line(0, 0, 3, 0, 0xFFFFFF), 0);
        EXPECT_EQ(Box(0, 0, 2, 2, 0xFFFFFF), 0);
        EXPECT_EQ(DrawImage(ImageID(image), 0, 0), 0);
        EXPECT_EQ(DrawingMode(kDrawInverting), 0);
        StartDrawing(SpriteOutput(sprite));
        StopDrawing();
    }
    EXPECT_EQ(SpritePixels(sprite), std::vector<std::uint32_t>(16, 0));
}

// The count is taken after the outputs exist, so it measures only what the drawing calls create.
TEST_F(DrawingTest, StartDrawingEndsThePreviousDrawingAndLeavesNothingBehind) {
    Open(64, 48, 32);
    ImageHandle image = CreateImage(DynamicNumber, 4, 4);
    SpriteHandle first = CreateSprite(DynamicNumber, 4, 4), second = CreateSprite(DynamicNumber, 4, 4);
    const int before = LiveGdiObjectCount();

    ASSERT_NE(StartDrawing(ImageOutput(image)), nullptr);
    EXPECT_FALSE(ImageBitmapIsFree(image));
    ASSERT_NE(StartDrawing(SpriteOutput(first)), nullptr);
    EXPECT_TRUE(ImageBitmapIsFree(image)) << "the image's context was not released";

    // While the first sprite is the output no other sprite can be; asking still ends the drawing.
    Plot(0, 0, 0xFFFFFF);
    // The call fails but still ends the first drawing, so there is no current context and the
    // first sprite is left free. The retry then succeeds.
    EXPECT_EQ(StartDrawing(SpriteOutput(second)), nullptr);
    EXPECT_EQ(CurrentDrawing().dc, nullptr);
    EXPECT_FALSE(static_cast<Surface*>(FindSprite(first)->surface)->Busy());
    EXPECT_NE(StartDrawing(SpriteOutput(second)), nullptr);
    StopDrawing();
    EXPECT_EQ(LiveGdiObjectCount(), before);
}
