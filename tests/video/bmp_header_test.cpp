/*
 * Checks ReadBmpHeader against a sound picture from SoundBmp and against copies of it with one
 * field damaged. Each refused case must leave an exact message in platform::LastError. Accepted
 * pictures are checked through their BmpView fields, the row stride for several widths and depths,
 * and the top-down flag.
 */
#include "video/bmp_header.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/core/error.h"
#include "tests/video/picture_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Both setters write little-endian, the byte order of BMP header fields.
void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Set16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A sound 4 x 2 8-bit picture with a 2-entry colour table: 54 + 8 + 2 * 4 bytes.
Bytes SoundBmp() { return MakeBmp({4, 2, 8, 0, {0, 0, 0, 0, 255, 255, 255, 0}, {0, 1, 0, 1, 1, 0, 1, 0}}); }

struct BadHeader {
    const char* name;
    std::function<void(Bytes&)> damage;
    const char* error;
};

TEST(BmpHeader, DamagedOrUninterpretedHeadersAreRefused) {
    // Offsets in the 14-byte file header and 40-byte info header: 10 pixel offset, 14 info header
    // size, 18 width, 22 height, 26 planes, 28 bits per pixel, 30 compression.
    const BadHeader cases[] = {
        {"width 0", [](Bytes& b) { Set32(b, 18, 0); }, "BMP: damaged header"},
        {"negative width", [](Bytes& b) { Set32(b, 18, static_cast<std::uint32_t>(-4)); },
         "BMP: damaged header"},
        {"height 0", [](Bytes& b) { Set32(b, 22, 0); }, "BMP: damaged header"},
        {"height -2^31", [](Bytes& b) { Set32(b, 22, 0x80000000u); }, "BMP: picture too large"},
        {"width past the cap", [](Bytes& b) { Set32(b, 18, 16385); }, "BMP: picture too large"},
        {"two planes", [](Bytes& b) { Set16(b, 26, 2); }, "BMP: damaged header"},
        {"2 bits per pixel", [](Bytes& b) { Set16(b, 28, 2); }, "BMP: unsupported depth"},
        {"64 bits per pixel", [](Bytes& b) { Set16(b, 28, 64); }, "BMP: unsupported depth"},
        {"bit fields", [](Bytes& b) { Set32(b, 30, 3); }, "BMP: unsupported compression"},
        {"4-bit run-length",
         [](Bytes& b) {
             // Compression 2 with 4-bit pixels is still refused as unsupported.
             Set16(b, 28, 4);
             Set32(b, 30, 2);
         },
         "BMP: unsupported compression"},
        {"run-length with 24 bits",
         [](Bytes& b) {
             Set16(b, 28, 24);
             Set32(b, 30, 1);
         },
         "BMP: unsupported compression"},
        {"top-down run-length",
         [](Bytes& b) {
             // Height -2 makes run-length data top-down, which counts as a damaged header rather
             // than an unsupported one.
             Set32(b, 22, static_cast<std::uint32_t>(-2));
             Set32(b, 30, 1);
         },
         "BMP: damaged header"},
        {"12-byte OS/2 header", [](Bytes& b) { Set32(b, 14, 12); }, "BMP: unsupported header"},
        {"66-byte header", [](Bytes& b) { Set32(b, 14, 66); }, "BMP: unsupported header"},
        {"header longer than the data", [](Bytes& b) { Set32(b, 14, 124); }, "BMP: header cut short"},
        {"pixels inside the header", [](Bytes& b) { Set32(b, 10, 40); }, "BMP: damaged header"},
        {"pixels past the end", [](Bytes& b) { Set32(b, 10, 71); }, "BMP: damaged header"},
        {"one pixel byte missing", [](Bytes& b) { b.pop_back(); }, "BMP: pixel data cut short"},
        {"rows claimed past the data", [](Bytes& b) { Set32(b, 22, 3); }, "BMP: pixel data cut short"},
        {"cut inside the file header", [](Bytes& b) { b.resize(17); }, "BMP: header cut short"},
        {"signature only", [](Bytes& b) { b.resize(2); }, "BMP: header cut short"},
        {"not BM", [](Bytes& b) { b[1] = 'A'; }, "BMP: not a BMP"},
    };
    // SoundBmp is 54 + 8 + 8 = 70 bytes with pixels at 62: offset 71 is past the end, height 3
    // needs 12 pixel bytes where 8 exist, and a height of -2^31 has no positive int32 counterpart,
    // so it is reported as too large.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = SoundBmp();
        c.damage(bytes);
        FileBytes data = ExactCopy(bytes);
        // Cleared first so the message compared belongs to this case and not to the one before.
        platform::ClearError();
        BmpView view{};
        EXPECT_FALSE(ReadBmpHeader(data.data.get(), data.size, view));
        EXPECT_STREQ(platform::LastError(), c.error);
    }
}

TEST(BmpHeader, ASoundHeaderDescribesThePixels) {
    FileBytes data = ExactCopy(SoundBmp());
    BmpView view{};
    ASSERT_TRUE(ReadBmpHeader(data.data.get(), data.size, view));
    EXPECT_EQ(view.width, 4);
    EXPECT_EQ(view.height, 2);
    EXPECT_FALSE(view.topDown);
    EXPECT_EQ(view.bitsPerPixel, 8);
    EXPECT_FALSE(view.runLength);
    // The 14 + 40 header bytes and two 4-byte table entries come first: 54 + 8 = 62.
    EXPECT_EQ(view.pixels, data.data.get() + 62);
    EXPECT_EQ(view.pixelBytes, 8u);
    EXPECT_EQ(view.stride, 4u);
    EXPECT_EQ(view.colourTable, data.data.get() + 54);
    EXPECT_EQ(view.colours, 2u);  // only the entries before the pixels
}

TEST(BmpHeader, RowStridesArePaddedToFourBytes) {
    struct Case {
        std::int32_t width;
        std::uint16_t bits;
        std::size_t stride;
    };
    // Stride is the row's bits rounded up to a multiple of 32: 3 x 24 = 72 bits gives 12 bytes, 33
    // x 1 = 33 bits gives 8, 9 x 4 = 36 bits gives 8.
    const Case cases[] = {{3, 24, 12}, {5, 8, 8}, {10, 1, 4}, {33, 1, 8},
                          {3, 4, 4},   {9, 4, 8}, {3, 16, 8}, {3, 32, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " pixels of " << c.bits << " bits");
        Bytes pixels(c.stride, 0);
        FileBytes data = ExactCopy(MakeBmp({c.width, 1, c.bits, 0, {}, pixels}));
        BmpView view{};
        ASSERT_TRUE(ReadBmpHeader(data.data.get(), data.size, view)) << platform::LastError();
        EXPECT_EQ(view.stride, c.stride);
    }
}

TEST(BmpHeader, NegativeHeightMeansTopDown) {
    // Two 24-bit pixels are 6 bytes, padded to 8, so three rows need 24 bytes.
    FileBytes data = ExactCopy(MakeBmp({2, -3, 24, 0, {}, Bytes(24)}));
    BmpView view{};
    ASSERT_TRUE(ReadBmpHeader(data.data.get(), data.size, view));
    EXPECT_TRUE(view.topDown);
    // The height is stored positive, and the direction only in topDown.
    EXPECT_EQ(view.height, 3);
}

}  // namespace
