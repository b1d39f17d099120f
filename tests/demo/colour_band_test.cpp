/*
 * Checks the colour band demo effect. Gradients are drawn into a scratch image, captured as two
 * full-width bar sprites plus a solid cover sprite, and Update paints them and moves them on a
 * millisecond schedule read from the headless clock. GradientLine and SqueezedRow recompute the
 * expected colours independently of the drawing code, per line and per squeezed row. The fixture
 * records each band so TearDown frees it before the drawing layer closes. Step drives the fake
 * clock so that each requested step moves the bars exactly once.
 */
#include "demo/colour_band.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/headless/headless_host.h"
#include "runtime/runtime_heaps.h"
#include "tests/video/drawing_fixture.h"

using namespace platform;

namespace {

// The demo's own colours. Their largest components, 253 and 250, give gradients of 506 and 500
// lines.
constexpr Colour kDemoColour1 = RGB(253, 79, 12);
constexpr Colour kDemoColour2 = RGB(250, 225, 15);
constexpr Colour kDemoCover = RGB(50, 0, 2);

// Line k of the gradient, worked out per component: it climbs one per line to its own value
// for the first m lines (m the largest component, at least 1), then falls one per line.
Colour GradientLine(Colour colour, std::int32_t k) {
    const std::int32_t m = std::max({Red(colour), Green(colour), Blue(colour), 1});
    auto component = [&](std::int32_t target) {
        return k < m ? std::min(k + 1, target) : std::max(target - (k - m + 1), 0);
    };
    return RGB(component(Red(colour)), component(Green(colour)), component(Blue(colour)));
}

std::uint32_t PixelOf(Colour colour) {  // the 32-bit screen stores 0x00RRGGBB
    return std::uint32_t(Red(colour)) << 16 | std::uint32_t(Green(colour)) << 8 | std::uint32_t(Blue(colour));
}

// Row `row` of a bar of `height` rows made from `lines` gradient lines of which the first
// `drawn` exist (the rest black): each line weighs by how much of it falls into the row,
// in units of 1/height of a line; components round half up.
std::uint32_t SqueezedRow(Colour colour, std::int32_t lines, std::int32_t drawn, std::int32_t height,
                          std::int32_t row) {
    std::int64_t sums[3] = {0, 0, 0};
    for (std::int32_t k = 0; k < lines; ++k) {
        // Line k spans height*k to height*(k+1) and the row spans lines*row to lines*(row+1), both
        // in a common unit. For each row the overlaps add up to lines, which makes the sums a
        // weighted mean once divided by lines.
        std::int64_t overlap =
            std::min<std::int64_t>(std::int64_t{height} * (k + 1), std::int64_t{lines} * (row + 1)) -
            std::max<std::int64_t>(std::int64_t{height} * k, std::int64_t{lines} * row);
        if (overlap <= 0) continue;
        // Lines from drawn onward count as black, as when a 506-line gradient is captured from a
        // 500-row image.
        Colour c = k < drawn ? GradientLine(colour, k) : 0;
        sums[0] += overlap * Red(c);
        sums[1] += overlap * Green(c);
        sums[2] += overlap * Blue(c);
    }
    // Adding lines/2 before the integer division rounds a half up.
    auto average = [&](std::int64_t sum) { return std::int32_t((sum + lines / 2) / lines); };
    return PixelOf(RGB(average(sums[0]), average(sums[1]), average(sums[2])));
}

class ColourBandTest : public DrawingTest {
  protected:
    void TearDown() override {
        // Frees every band made through Make before the drawing layer below is torn down.
        for (ColourBand* band : bands_) band->methods->Free(band);
        DrawingTest::TearDown();
    }

    ColourBand* Make(Colour colour1, Colour colour2, std::int32_t delay, std::int32_t x, std::int32_t y,
                     std::int32_t width, std::int32_t height, Colour cover) {
        ColourBand* band = NewColourBand();
        // EXPECT rather than ASSERT because the helper returns a value. A null band is returned to
        // the caller and never recorded.
        EXPECT_NE(band, nullptr);
        if (!band) return nullptr;
        // Recorded before Setup runs, so a band whose setup fails is still freed in TearDown.
        bands_.push_back(band);
        EXPECT_EQ(band->methods->Setup(band, colour1, colour2, delay, x, y, width, height, cover), 1);
        return band;
    }

    // One step whatever the delay: the clock jumps far past the schedule before each of two updates.
    void Step(ColourBand* band, int count) {
        // The bars move at most every second Update, so each step takes two calls. A jump of
        // 100000 ms before each call puts the clock past any delay used here.
        for (int i = 0; i < 2 * count; ++i) {
            clock_ += 100000;
            headless::SetClock(clock_);
            band->methods->Update(band, 1);
        }
    }

  private:
    std::vector<ColourBand*> bands_;
    std::uint32_t clock_ = 0;
};

}  // namespace

TEST_F(ColourBandTest, GradientsClimbToTheColourAndFallBackOneStepPerLine) {
    struct Case {
        const char* name;
        Colour colour;
        std::int32_t lines;
    };
    constexpr Case kCases[] = {
        {"the demo's first colour", kDemoColour1, 506},
        {"the demo's second colour", kDemoColour2, 500},
        {"black: one line up, one down", 0, 2},
        {"one step of blue", RGB(0, 0, 1), 2},
        {"grey", RGB(3, 3, 3), 6},
    };
    Open(800, 600, 32);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // 520 rows give room past the longest gradient, so rows beyond the returned count can be
        // checked for black.
        ImageHandle image = CreateImage(DynamicNumber, 4, 520);
        ASSERT_NE(StartDrawing(ImageOutput(image)), nullptr);
        EXPECT_EQ(DrawColourGradient(c.colour, 4, 520), c.lines);
        StopDrawing();
        std::int32_t wrong = 0;
        for (std::int32_t k = 0; k < 520; ++k) {
            Colour expected = k < c.lines ? GradientLine(c.colour, k) : 0;
            // Checking the first and last of the four columns shows every line spans the image's
            // whole width.
            if (ImageColour(image, 0, k) != expected || ImageColour(image, 3, k) != expected) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
        FreeImage(image);
    }
}

TEST_F(ColourBandTest, AGradientLongerThanTheScratchImageIsDrawnOnlyInsideIt) {
    Open(800, 600, 32);
    ImageHandle image = CreateImage(DynamicNumber, 4, 510);
    ASSERT_NE(StartDrawing(ImageOutput(image)), nullptr);
    // The returned count is still 506, but the height passed is 500, and rows 500 to 509 of the
    // taller image must stay untouched.
    EXPECT_EQ(DrawColourGradient(kDemoColour1, 4, 500), 506);
    StopDrawing();
    EXPECT_EQ(ImageColour(image, 0, 499), GradientLine(kDemoColour1, 499));
    for (std::int32_t k = 500; k < 510; ++k) EXPECT_EQ(ImageColour(image, 0, k), 0u) << "row " << k;
}

TEST_F(ColourBandTest, BarsHoldTheWholeGradientSqueezedIntoTheirHeight) {
    Open(800, 600, 32);
    ColourBand* band = Make(kDemoColour1, kDemoColour2, 10, 0, 570, 800, 30, kDemoCover);
    struct Case {
        const char* name;
        SpriteHandle bar;
        Colour colour;
        std::int32_t lines, drawn;
    };
    const Case kCases[] = {
        // 506 lines grabbed from a 500-line scratch image: the last six come out black.
        {"first bar", band->bar1, kDemoColour1, 506, 500},
        {"second bar", band->bar2, kDemoColour2, 500, 500},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.bar, 0);
        std::vector<std::uint32_t> pixels = SpritePixels(c.bar);
        ASSERT_EQ(pixels.size(), 800u * 30u);
        for (std::int32_t row = 0; row < 30; ++row) {
            std::uint32_t expected = SqueezedRow(c.colour, c.lines, c.drawn, 30, row);
            EXPECT_EQ(pixels[std::size_t(row) * 800], expected) << "row " << row;
            EXPECT_EQ(pixels[std::size_t(row) * 800 + 799], expected) << "row " << row;
        }
    }
    // The cover is one solid colour, 800 by 30.
    EXPECT_EQ(SpritePixels(band->cover), std::vector<std::uint32_t>(800 * 30, PixelOf(kDemoCover)));
}

TEST_F(ColourBandTest, UpdateDrawsBothBarsThenBothCoversAtTheirPlaces) {
    // Gradients of 30 lines fill 30-row bars one line per row: red and green k + 1, then 29 - k.
    constexpr std::int32_t kX = 100, kY = 200, kWidth = 50, kHeight = 30;
    Open(800, 600, 32);
    ColourBand* band = Make(RGB(15, 0, 0), RGB(0, 15, 0), 10, kX, kY, kWidth, kHeight, kDemoCover);
    // Colour 15 gives m = 15 and 30 lines, so row k reads k + 1 up to 15 and 29 - k after; row 15
    // reads 14.
    auto barRow = [](std::int32_t k) { return k < 15 ? k + 1 : 29 - k; };
    int stepsSoFar = 0;
    for (int steps : {0, 5, 31, 45}) {
        SCOPED_TRACE(steps);
        // Steps are cumulative, so only the difference from the previous case is applied.
        Step(band, steps - stepsSoFar);
        stepsSoFar = steps;
        ClearScreen(0);
        // With 0 the band paints without moving, so the positions checked are the ones the steps
        // produced.
        band->methods->Update(band, 0);
        // Painted in order over black: bar 1, bar 2, the lower cover, the upper cover.
        auto expected = [&](std::int32_t y) {
            std::uint32_t value = 0;
            // Later tests overwrite earlier ones, matching the paint order: a cover wins over both
            // bars, and bar 2 wins over bar 1.
            if (y >= band->y1 && y < band->y1 + kHeight) value = PixelOf(RGB(barRow(y - band->y1), 0, 0));
            if (y >= band->y2 && y < band->y2 + kHeight) value = PixelOf(RGB(0, barRow(y - band->y2), 0));
            if (y >= kY + kHeight && y < kY + 2 * kHeight) value = PixelOf(kDemoCover);
            if (y >= kY - kHeight && y < kY) value = PixelOf(kDemoCover);
            return value;
        };
        for (std::int32_t y = 150; y < 280; ++y) {
            EXPECT_EQ(BackPixel(kX, y), expected(y)) << "y " << y;
            EXPECT_EQ(BackPixel(kX + kWidth - 1, y), expected(y)) << "y " << y;
            // The columns just outside the band's x range must stay black.
            EXPECT_EQ(BackPixel(kX - 1, y), 0u) << "y " << y;
            EXPECT_EQ(BackPixel(kX + kWidth, y), 0u) << "y " << y;
        }
    }
}

TEST_F(ColourBandTest, BarsScrollUpToTopAndRestartAtBottomSixtyOnePixelsLower) {
    Open(800, 600, 32);
    ColourBand* band = Make(kDemoColour1, kDemoColour2, 10, 0, 570, 800, 30, kDemoCover);
    // top is y minus height and bottom is y plus height: 570 - 30 and 570 + 30.
    EXPECT_EQ(band->top, 540);
    EXPECT_EQ(band->bottom, 600);
    struct Case {
        int steps;
        std::int32_t y1, y2;
    };
    constexpr Case kCases[] = {
        {0, 570, 600}, {30, 540, 570}, {31, 600, 569}, {32, 599, 568}, {60, 571, 540}, {61, 570, 600},
    };
    int stepsSoFar = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.steps);
        Step(band, c.steps - stepsSoFar);
        stepsSoFar = c.steps;
        EXPECT_EQ(band->y1, c.y1);
        EXPECT_EQ(band->y2, c.y2);
    }
}

TEST_F(ColourBandTest, StepsComeAtMostEverySecondCallAndOnlyAfterTheDelayHasPassed) {
    struct Case {
        const char* name;
        std::int32_t delay;
        std::vector<std::uint32_t> readings;
        std::vector<std::uint32_t> steps;  // readings at which the bars moved
    };
    std::vector<std::uint32_t> everyMillisecond;
    for (std::uint32_t t = 1000; t <= 1025; ++t) everyMillisecond.push_back(t);
    const std::vector<Case> kCases = {
        {"the clock racing ahead", 10, {0, 100, 200, 300, 400, 500}, {100, 300, 500}},
        // Armed at 1000 for 1010: moves at 1011; re-armed at 1012 for 1022: moves at 1023.
        {"one reading per millisecond", 10, everyMillisecond, {1011, 1023}},
        {"not at the due reading itself", 5, {50, 55, 56}, {56}},
        {"across the clock's wrap", 10, {0xFFFFFFF8u, 0xFFFFFFFCu, 0, 2, 3, 4}, {3}},
        {"across the sign bit", 10, {0x7FFFFFF8u, 0x7FFFFFFFu, 0x80000002u, 0x80000003u}, {0x80000003u}},
        {"no delay", 0, {7, 7, 8, 8, 9}, {8, 9}},
    };
    Open(800, 600, 32);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ColourBand* band = Make(RGB(2, 0, 0), RGB(0, 2, 0), c.delay, 0, 100, 8, 4, kDemoCover);
        std::vector<std::uint32_t> steps;
        for (std::uint32_t now : c.readings) {
            headless::SetClock(now);
            std::int32_t before = band->y1;
            // Update returns 0 whether or not the bars moved, so the steps are detected from y1.
            EXPECT_EQ(band->methods->Update(band, 1), 0);
            if (band->y1 != before) steps.push_back(now);
        }
        EXPECT_EQ(steps, c.steps);
    }
}

TEST_F(ColourBandTest, UpdateWithoutMoveLeavesTheScheduleAlone) {
    Open(800, 600, 32);
    ColourBand* band = Make(RGB(2, 0, 0), RGB(0, 2, 0), 10, 0, 100, 8, 4, kDemoCover);
    headless::SetClock(1000);
    band->methods->Update(band, 1);
    ASSERT_EQ(band->armed, 1);
    const std::int32_t due = band->due;
    headless::SetClock(5000);
    // A draw-only Update must neither arm nor re-time the schedule, and must leave the bars in
    // place even though the due time has long passed.
    band->methods->Update(band, 0);
    EXPECT_EQ(band->armed, 1);
    EXPECT_EQ(band->due, due);
    EXPECT_EQ(band->y1, 100);
    // A moving Update at the same clock reading then steps at once, because the due time is far
    // behind.
    band->methods->Update(band, 1);
    EXPECT_EQ(band->y1, 99);
}

TEST_F(ColourBandTest, SetupLeavesNoDrawingObjectOrImageBehindAndFreeReleasesTheSprites) {
    Open(800, 600, 32);
    const int objects = LiveGdiObjectCount();
    const std::size_t blocks = HeapLiveBlocks(MemoryHeap);
    ColourBand* band = NewColourBand();
    ASSERT_NE(band, nullptr);
    ASSERT_EQ(band->methods->Setup(band, kDemoColour1, kDemoColour2, 10, 0, 570, 800, 30, kDemoCover), 1);
    // Setup's scratch image and drawing objects must be gone: the object count is unchanged and no
    // dynamic image is left.
    EXPECT_EQ(LiveGdiObjectCount(), objects);
    EXPECT_EQ(ImageRegistry->dynamicHead, nullptr);
    const SpriteHandle sprites[] = {band->bar1, band->bar2, band->cover};
    for (SpriteHandle s : sprites) EXPECT_NE(IsObject(SpriteRegistry, s), nullptr);
    // Free returns 0, removes all three sprites and gives back every MemoryHeap block Setup took.
    EXPECT_EQ(band->methods->Free(band), 0);
    for (SpriteHandle s : sprites) EXPECT_EQ(IsObject(SpriteRegistry, s), nullptr);
    EXPECT_EQ(HeapLiveBlocks(MemoryHeap), blocks);
}

TEST_F(ColourBandTest, ABandWithoutSpritesNeverTouchesSpriteNumberZero) {
    Open(800, 600, 32);
    // A white sprite under number 0, which would show up on the screen if the band drew it.
    SpriteHandle zero = CreateSprite(0, 8, 8);
    ASSERT_NE(zero, 0);
    ASSERT_NE(StartDrawing(SpriteOutput(0)), nullptr);
    Box(0, 0, 8, 8, 0xFFFFFF);
    StopDrawing();
    ColourBand* band = NewColourBand();
    ASSERT_NE(band, nullptr);
    // A width of 0 makes Setup succeed without creating sprites, leaving bar1 and cover at 0.
    EXPECT_EQ(band->methods->Setup(band, kDemoColour1, kDemoColour2, 10, 0, 4, 0, 4, kDemoCover),
              1);  // no sprites
    EXPECT_EQ(band->bar1, 0);
    EXPECT_EQ(band->cover, 0);
    ClearScreen(0);
    band->methods->Update(band, 1);
    // Rows 0 to 11 cover the band and both covers, and all must stay black.
    for (std::int32_t y = 0; y < 12; ++y) EXPECT_EQ(BackPixel(0, y), 0u) << "y " << y;
    band->methods->Free(band);
    // Freeing the sprite-less band must leave sprite 0 registered.
    EXPECT_NE(FindSprite(0), nullptr);
}
