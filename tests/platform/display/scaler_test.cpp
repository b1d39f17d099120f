// The presenting scaler: where the picture lands, what it keeps, and the fast path (AVX2
// where the processor has it, and SSE2) against the plain reference on seeded images.
#include "platform/display/scaler.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace platform;

namespace {

// Every word starts as this guard, so a padding word that still holds it after a scale was never
// written.
constexpr std::uint32_t kGuard = 0xDEADBEEF;  // in the padding past each row's end

struct Image {
    std::vector<std::uint32_t> words;
    std::int32_t width, height, stride;  // stride in pixels

    // Padding adds unused pixels to each row, so stride is w + padding and every word, padding
    // included, starts as kGuard; Image(30, 12, 1) has stride 31 and 372 words.
    Image(std::int32_t w, std::int32_t h, std::int32_t padding = 0)
        : words(std::size_t(w + padding) * std::size_t(h), kGuard),
          width(w),
          height(h),
          stride(w + padding) {}
    // Row-major index y * stride + x; x may equal width to reach a row's first padding word, as
    // At(30, y) does in the bars test.
    std::uint32_t& At(std::int32_t x, std::int32_t y) { return words[std::size_t(y) * stride + x]; }
    // The views take the row pitch in bytes, stride * 4, because each pixel is one 32-bit word.
    ConstPixels Source() const { return {words.data(), width, height, stride * 4}; }
    Pixels Target() { return {words.data(), width, height, stride * 4}; }
};

// Only visible pixels get random words; padding keeps kGuard, so comparing whole word vectors also
// checks that nothing was written past a row's end.
Image Noise(std::int32_t w, std::int32_t h, std::int32_t padding, std::mt19937& random) {
    Image image(w, h, padding);
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) image.At(x, y) = static_cast<std::uint32_t>(random());
    }
    return image;
}

class ScalerTest : public ::testing::Test {
  protected:
    // Clears the forced SSE2 choice after every test, so a test that stops during its SSE2 pass
    // does not hand that setting on to the next test.
    void TearDown() override { ForceSse2Scaler(false); }
};

struct FitCase {
    std::int32_t sw, sh, w, h;
    ScaleRect expected;
};

TEST_F(ScalerTest, FitsCentredWithTheAspectKept) {
    // Worked case: 800x600 in 1920x1080 scales by 1080 / 600 = 1.8 to 1440 wide, and the 480 spare
    // columns split 240 each side; in 1024x1024 it scales by 1.28 to 768 high with 128 rows above;
    // 1x1000 in 10x10 keeps a width of 1 at x = (10 - 1) / 2 = 4.
    const FitCase cases[] = {
        {800, 600, 1920, 1080, {240, 0, 1440, 1080}},  // bars left and right
        {800, 600, 800, 600, {0, 0, 800, 600}},        // the same size
        {800, 600, 1024, 1024, {0, 128, 1024, 768}},   // bars above and below
        {800, 600, 801, 600, {0, 0, 800, 600}},        // an odd column of bar
        {1, 1000, 10, 10, {4, 0, 1, 10}},              // never narrower than a pixel
        {0, 600, 800, 600, {0, 0, 0, 0}},              // nothing to show
    };
    for (const FitCase& c : cases) {
        ScaleRect rect = FitKeepingAspect(c.sw, c.sh, c.w, c.h);
        EXPECT_EQ(rect.x, c.expected.x) << c.sw << "x" << c.sh << " in " << c.w << "x" << c.h;
        EXPECT_EQ(rect.y, c.expected.y) << c.sw << "x" << c.sh << " in " << c.w << "x" << c.h;
        EXPECT_EQ(rect.width, c.expected.width) << c.sw << "x" << c.sh << " in " << c.w << "x" << c.h;
        EXPECT_EQ(rect.height, c.expected.height) << c.sw << "x" << c.sh << " in " << c.w << "x" << c.h;
    }
}

TEST_F(ScalerTest, SamplesStayInsideTheSource) {
    // Pairs of {source length, target length}, from one pixel either way up to a 32768-pixel
    // source shrunk to 5.
    const std::int32_t lengths[][2] = {{1, 7}, {7, 1}, {600, 1080}, {1080, 600}, {3, 3}, {32768, 5}};
    for (const auto& l : lengths) {
        for (std::int32_t d = 0; d < l[1]; ++d) {
            // For every target position, index and next lie inside the source, next is index or
            // index + 1, and the weight lies in 0..127.
            AxisSample s = SampleAt(d, l[0], l[1]);
            ASSERT_GE(s.index, 0);
            ASSERT_LT(s.next, l[0]);
            ASSERT_LE(s.next - s.index, 1);
            ASSERT_GE(s.weight, 0);
            ASSERT_LT(s.weight, 128);
        }
    }
}

// Equal sizes must reproduce the source word for word; the source and target paddings differ, so
// each side's own stride has to be used.
TEST_F(ScalerTest, TheSameSizeCopiesThePicture) {
    std::mt19937 random(7);
    Image source = Noise(37, 23, 3, random);
    Image out(37, 23, 2);
    Scaler scaler;
    scaler.Scale(source.Source(), out.Target());
    for (std::int32_t y = 0; y < 23; ++y) {
        for (std::int32_t x = 0; x < 37; ++x) ASSERT_EQ(out.At(x, y), source.At(x, y)) << x << "," << y;
    }
}

// A flat colour blends to itself, so every pixel inside the fitted rectangle holds it and every
// bar pixel is 0; At(30, y) reads each row's single padding word.
TEST_F(ScalerTest, AFlatColourStaysFlatAndTheBarsBlack) {
    Image source(8, 6);
    for (auto& word : source.words) word = 0x00C08040;
    Image out(30, 12, 1);
    Scaler scaler;
    scaler.Scale(source.Source(), out.Target());
    ScaleRect rect = FitKeepingAspect(8, 6, 30, 12);
    for (std::int32_t y = 0; y < 12; ++y) {
        for (std::int32_t x = 0; x < 30; ++x) {
            bool inside = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
            ASSERT_EQ(out.At(x, y), inside ? 0x00C08040u : 0u) << x << "," << y;
        }
        ASSERT_EQ(out.At(30, y), kGuard) << "row " << y << " written past its end";
    }
}

TEST_F(ScalerTest, BlendsHalfwayBetweenNeighbours) {
    Image source(2, 1);
    source.At(0, 0) = 0x00000000;
    source.At(1, 0) = 0xFF80FE02;
    Image out(4, 2);
    Scaler scaler;
    scaler.Scale(source.Source(), out.Target());
    // Centres of 4 across 2 fall at -0.25, 0.25, 0.75, 1.25 source pixels: edge, 1/4, 3/4, edge.
    EXPECT_EQ(out.At(0, 0), 0x00000000u);
    EXPECT_EQ(out.At(1, 0), 0x40204001u);  // a quarter of each byte, rounded half up
    // Three quarters of each byte, rounded half up: 0xFF gives 191.25 -> 0xBF, 0x80 gives 96 =
    // 0x60, 0xFE gives 190.5 -> 0xBF, 0x02 gives 1.5 -> 2.
    EXPECT_EQ(out.At(2, 0), 0xBF60BF02u);
    EXPECT_EQ(out.At(3, 0), 0xFF80FE02u);
}

struct SizeCase {
    std::int32_t sw, sh, w, h, sourcePadding, targetPadding;
};

// Each size is scaled once by ScaleReference and then by the fast path with its own choice of
// instructions and forced to SSE2; whole word vectors, padding included, must match.
TEST_F(ScalerTest, FastPathMatchesTheReference) {
    const SizeCase cases[] = {
        {800, 600, 1920, 1080, 0, 0}, {800, 600, 640, 480, 0, 0}, {800, 600, 333, 777, 5, 3},
        {640, 480, 641, 479, 0, 1},   {7, 5, 13, 11, 1, 2},       {1, 1, 9, 4, 0, 0},
        {3, 1, 1, 1, 0, 0},           {2, 9, 31, 2, 3, 0},        {17, 17, 17, 16, 0, 7},
        {320, 200, 1366, 768, 0, 0},  {64, 48, 8, 6, 0, 0},       {5, 300, 100, 100, 2, 2},
    };
    std::mt19937 random(20261212);
    for (const SizeCase& c : cases) {
        Image source = Noise(c.sw, c.sh, c.sourcePadding, random);
        Image expected(c.w, c.h, c.targetPadding);
        ScaleReference(source.Source(), expected.Target());
        for (bool sse2 : {false, true}) {
            ForceSse2Scaler(sse2);
            Image out(c.w, c.h, c.targetPadding);
            Scaler scaler;
            scaler.Scale(source.Source(), out.Target());
            scaler.Scale(source.Source(), out.Target());  // the kept tables give the same again
            ASSERT_EQ(out.words, expected.words)
                << c.sw << "x" << c.sh << " to " << c.w << "x" << c.h << " with " << ScalerInstructionSet();
        }
    }
}

// Two different images of one size go through one Scaler, and the result must equal the second
// image scaled alone, so nothing the Scaler keeps between calls may carry over the first picture's
// pixels.
TEST_F(ScalerTest, ANewPictureOfTheSameSizeIsScaledAfresh) {
    std::mt19937 random(3);
    Image first = Noise(40, 30, 0, random), second = Noise(40, 30, 0, random);
    Image out(97, 61), expected(97, 61);
    Scaler scaler;
    scaler.Scale(first.Source(), out.Target());
    scaler.Scale(second.Source(), out.Target());
    ScaleReference(second.Source(), expected.Target());
    EXPECT_EQ(out.words, expected.words);
}

// Both a 65536-pixel-wide source and an empty one must leave the target black; the target has no
// padding, so every word is checked.
TEST_F(ScalerTest, OversizedOrEmptyImagesLeaveOnlyBlack) {
    std::vector<std::uint32_t> one(1, 0xFFFFFFFF);
    Image out(6, 4);
    Scaler scaler;
    // One all-ones word described as 65536 pixels wide with a pitch of 4 << 16 bytes; the black
    // result shows that word never reaches the output.
    scaler.Scale({one.data(), 1 << 16, 1, 4 << 16}, out.Target());
    for (std::uint32_t word : out.words) ASSERT_EQ(word, 0u);
    scaler.Scale({one.data(), 0, 0, 0}, out.Target());
    for (std::uint32_t word : out.words) ASSERT_EQ(word, 0u);
}

}  // namespace
