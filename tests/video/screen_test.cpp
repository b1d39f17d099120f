/*
 * Tests opening, drawing to and closing the screen on the headless host installed by ScreenTest.
 * The tests cover window state after OpenScreen, how sizes are cut, the pixel-format code chosen
 * from depth and colour masks, and pixel encodings from ClearScreen and ColourToPixel. They also
 * cover the timer-period count, loss and in-order recovery of surfaces when the window is
 * deactivated and reactivated, and InitSprite failing when a back-end module is withheld.
 */
#include "video/screen.h"

#include <gtest/gtest.h>

#include "platform/modules/modules.h"
#include "platform/window/clock.h"
#include "runtime/event_pump.h"
#include "tests/video/screen_fixture.h"

using namespace platform;

TEST_F(ScreenTest, OpensMaximisedTitledBlackWithTheCursorHidden) {
    Open();
    WindowInfo window = DescribeWindow(ScreenWindow);
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.maximised);
    EXPECT_STREQ(window.title, "Quorvelt");
    EXPECT_EQ(window.width, 800);
    EXPECT_TRUE(headless::WindowShown());
    EXPECT_FALSE(headless::CursorShown());
    EXPECT_EQ(ScreenPixelFormat, kFormatBGRX32);  // red mask 0x00FF0000
    EXPECT_TRUE(ScreenActive);
    // While a screen is open, exactly one timer period request is held.
    EXPECT_EQ(TimerPeriodRequests(), 1);
    // Samples the corners and middle of the 800x600 back buffer, then the corner of the first
    // presented frame.
    for (std::int32_t y : {0, 299, 599}) {
        for (std::int32_t x : {0, 400, 799}) EXPECT_EQ(BackPixel(x, y), 0u);
    }
    FlipBuffers();
    ASSERT_EQ(headless::Frames().size(), 1u);
    EXPECT_EQ(headless::Frames()[0].At(799, 599), 0u);
}

TEST_F(ScreenTest, SizesAndDepthAreCutToSixteenBits) {
    // Only the low 16 bits survive: 65536 + 800 becomes 800, and 65536 + 32 becomes 32.
    Open(65536 + 800, 600, 65536 + 32);
    EXPECT_EQ(ScreenWidth, 800);
    EXPECT_EQ(ScreenDepth, 32);
    EXPECT_EQ(headless::CurrentMode().width, 800);
}

// A refused mode must hide the window, restore the cursor with its counter at 0 and leave no
// surfaces. A later open with an accepted mode then succeeds.
TEST_F(ScreenTest, RefusedModeHidesTheWindowAndShowsTheCursorUntilAValidOpen) {
    headless::RefuseMode({640, 480, 32});
    ASSERT_NE(InitSprite(), nullptr);
    EXPECT_EQ(OpenScreen(640, 480, 32, "Quorvelt"), 0);
    EXPECT_FALSE(DescribeWindow(ScreenWindow).visible);
    EXPECT_TRUE(headless::CursorShown());
    EXPECT_EQ(CursorCounter(), 0);
    EXPECT_EQ(LiveSurfaceCount(), 0);
    EXPECT_EQ(OpenScreen(800, 600, 32, "Quorvelt"), 1);
    EXPECT_TRUE(DescribeWindow(ScreenWindow).visible);
}

TEST_F(ScreenTest, PixelFormatCodeFollowsDepthAndMasks) {
    struct Case {
        const char* name;
        std::int32_t depth;
        bool redLow;
        int greenBits;
        std::int32_t code;
    };
    // Depth 16 splits on green bits: 5 gives code 2 and 6 gives code 3. At 24 and 32 bits, red in
    // the low byte gives the lower code of each pair.
    constexpr Case kCases[] = {
        {"8-bit", 8, false, 6, 1},    {"5-5-5", 16, false, 5, 2},  {"5-6-5", 16, false, 6, 3},
        {"RGB 24", 24, true, 6, 4},   {"BGR 24", 24, false, 6, 5}, {"RGBX 32", 32, true, 6, 6},
        {"BGRX 32", 32, false, 6, 7},
    };
    ASSERT_NE(InitSprite(), nullptr);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        headless::SetRedInLowByte(c.redLow);
        headless::Set16BitGreenBits(c.greenBits);
        // The screen is reopened for each case without CloseScreen in between.
        ASSERT_EQ(OpenScreen(64, 48, c.depth, "t"), 1);
        EXPECT_EQ(ScreenPixelFormat, c.code);
    }
}

TEST_F(ScreenTest, ClearScreenWritesTheColoursPixelForEveryLayout) {
    struct Case {
        const char* name;
        std::int32_t depth;
        bool redLow;
        Colour colour;
        std::uint32_t pixel;
    };
    // Colour 0x0000FF is red: at 5-6-5 that is 31 << 11 = 0xF800, and at 5-5-5 it is 31 << 10 =
    // 0x7C00. At 8 bits the value is written as a palette index.
    constexpr Case kCases[] = {
        {"16-bit red", 16, false, 0x0000FF, 0xF800},
        {"15-bit red", 15, false, 0x0000FF, 0x7C00},
        {"code 7 red", 32, false, 0x0000FF, 0x00FF0000},
        {"code 6 red", 32, true, 0x0000FF, 0x000000FF},
        {"code 5 blue", 24, false, 0xFF0000, 0x0000FF},
        {"code 4 blue", 24, true, 0xFF0000, 0xFF0000},
        {"8-bit index 5", 8, false, 5, 5},
        {"16-bit white", 16, false, 0xFFFFFF, 0xFFFF},
    };
    ASSERT_NE(InitSprite(), nullptr);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        headless::SetRedInLowByte(c.redLow);
        ASSERT_EQ(OpenScreen(32, 16, c.depth, "t"), 1);
        EXPECT_EQ(ClearScreen(c.colour), DD_OK);
        EXPECT_EQ(BackPixel(0, 0), c.pixel);
        EXPECT_EQ(BackPixel(31, 15), c.pixel);
    }
}

// ScreenDepth and ScreenPixelFormat are set directly, so the conversion follows them rather than
// the opened mode. At 16 bits, (255, 128, 8) gives 31 << 11 | 32 << 5 | 1 = 0xFC01; at 15 bits it
// gives 31 << 10 | 16 << 5 | 1 = 0x7E01.
TEST_F(ScreenTest, ColourToPixelFollowsTheRequestedDepth) {
    Open(32, 16, 32);
    ScreenDepth = 16;
    EXPECT_EQ(ColourToPixel(255, 128, 8), 0xFC01u);
    ScreenDepth = 15;
    EXPECT_EQ(ColourToPixel(255, 128, 8), 0x7E01u);
    ScreenDepth = 8;
    EXPECT_EQ(ColourToPixel(255, 128, 8), 0u);
    ScreenDepth = 32;
    EXPECT_EQ(ColourToPixel(1, 2, 3), 0x010203u);
    ScreenPixelFormat = kFormatRGBX32;
    EXPECT_EQ(ColourToPixel(1, 2, 3), 0x030201u);
}

TEST_F(ScreenTest, CloseScreenTwiceEndsTheTimerPeriodOnce) {
    Open();
    CloseScreen();
    EXPECT_EQ(TimerPeriodRequests(), 0);
    EXPECT_FALSE(DescribeWindow(ScreenWindow).visible);
    EXPECT_TRUE(headless::CursorShown());
    EXPECT_EQ(headless::CurrentMode().width, 0) << "the desktop is back";
    // The second close must not drop the timer count or the cursor counter below 0.
    CloseScreen();
    EXPECT_EQ(TimerPeriodRequests(), 0);
    EXPECT_EQ(CursorCounter(), 0);
}

TEST_F(ScreenTest, InactiveFlipDispatchesMessagesButPresentsNothing) {
    Open();
    headless::Deactivate();
    FlipBuffers();
    EXPECT_FALSE(ScreenActive);
    EXPECT_EQ(headless::PresentCount(), 0u);
    // Deactivation leaves the back buffer reporting itself lost, and flips present nothing.
    EXPECT_EQ(ScreenBackBuffer->IsLost(), DDERR_SURFACELOST);
    FlipBuffers();
    EXPECT_EQ(headless::PresentCount(), 0u);
}

TEST_F(ScreenTest, FirstFlipAfterReactivationRecoversInOrderAndSkipsThatFrame) {
    Open();
    FlipBuffers();
    headless::Deactivate();
    FlipBuffers();
    headless::Activate();
    std::size_t before = headless::Events().size();
    // The first flip after reactivation sets the mode and then shows the window, without
    // presenting. The next flip presents, making 2 presents with the one made before deactivation.
    FlipBuffers();
    std::vector<std::string> recovery(headless::Events().begin() + std::ptrdiff_t(before),
                                      headless::Events().end());
    EXPECT_EQ(recovery, (std::vector<std::string>{"mode 800x600x32", "show"}));
    EXPECT_EQ(ScreenBackBuffer->IsLost(), DD_OK);
    EXPECT_EQ(BackPixel(10, 10), 0u) << "restored surfaces come back without their old contents";
    FlipBuffers();
    EXPECT_EQ(headless::Events().back(), "present");
    EXPECT_EQ(headless::PresentCount(), 2u);
}

TEST_F(ScreenTest, WithoutADisplayBackEndInitSpriteFailsAndEndSpriteIsHarmless) {
    // The display module is withheld, so InitSprite fails. EndSprite afterwards must leave no
    // loaded display module and no surfaces.
    headless::Withhold("DDRAW.DLL");
    EXPECT_EQ(InitSprite(), nullptr);
    EXPECT_EQ(OpenScreen(800, 600, 32, "t"), 0);
    EndSprite();
    EXPECT_EQ(ModuleLoadCount("DDRAW.DLL"), 0);
    EXPECT_EQ(LiveSurfaceCount(), 0);
}

TEST_F(ScreenTest, WithoutAnInputBackEndInitSpriteFails) {
    headless::Withhold("DINPUT.DLL");
    EXPECT_EQ(InitSprite(), nullptr);
    // The input back end is checked first, so the display is never loaded.
    EXPECT_EQ(ModuleLoadCount("DDRAW.DLL"), 0) << "the display is not acquired";
}

TEST_F(ScreenTest, NothingIsTouchedWhileNoScreenIsOpen) {
    ASSERT_NE(InitSprite(), nullptr);
    // ClearScreen fails and flips present nothing both before any open and after a close.
    EXPECT_NE(ClearScreen(0), DD_OK);
    FlipBuffers();
    EXPECT_EQ(headless::PresentCount(), 0u);
    ASSERT_EQ(OpenScreen(800, 600, 32, "t"), 1);
    CloseScreen();
    EXPECT_NE(ClearScreen(0), DD_OK);
    FlipBuffers();
    EXPECT_EQ(headless::PresentCount(), 0u);
}
