/*
 * Checks CopySpritePixels, which writes a picture's pixels onto a surface in the layout set by the
 * globals ScreenDepth and ScreenPixelFormat. One test sweeps every screen setting, source depth,
 * alpha flag and row order over seeded random pixels and compares each result with ReferencePixel,
 * the conversion written out long-hand. Another checks single pixels worked on paper, and a third
 * checks an empty picture. Use sets the globals for a case, and TearDown puts back 32 bits BGRX
 * after each test, because the globals outlive it.
 */
#include "video/sprite_pixel_copy.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "video/screen.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Screen {
    std::int32_t depth;
    std::int32_t format;
};

class SpritePixelCopy : public ::testing::Test {
  protected:
    void TearDown() override {
        ScreenDepth = 32;
        ScreenPixelFormat = kFormatBGRX32;
    }
    static void Use(Screen s) {
        ScreenDepth = s.depth;
        ScreenPixelFormat = s.format;
    }
};

// Source row padding as stored: 24-bit rows width & 3, 16-bit rows (width & 1) * 2, 8-bit rows
// up to a multiple of 4, 32-bit rows none.
std::int32_t SourceStride(std::int32_t width, std::int32_t bits) {
    // With width 5 the strides are 8, 12, 16 and 20 bytes. The 24-bit rule always lands on a
    // multiple of 4, since 3 * width + width % 4 equals 4 * (3 * (width / 4) + width % 4).
    switch (bits) {
        case 8:
            return width + (4 - width % 4) % 4;
        case 16:
            return width * 2 + (width & 1) * 2;
        case 24:
            return width * 3 + (width & 3);
        default:
            return width * 4;
    }
}

// One destination pixel, written out long-hand from the conversion table; empty when the table
// has no entry for the pair.
Bytes ReferencePixel(Screen screen, std::int32_t bits, bool keepAlpha, const std::uint8_t* s) {
    // A 16-bit source is read little-endian and split into 5-bit fields, red highest; for other
    // depths the fields are 0 and unused.
    unsigned v16 = bits == 16 ? s[0] + 256u * s[1] : 0;
    unsigned r5 = (v16 >> 10) & 31, g5 = (v16 >> 5) & 31, b5 = v16 & 31;
    auto le16 = [](unsigned v) {
        return Bytes{static_cast<std::uint8_t>(v & 255), static_cast<std::uint8_t>(v >> 8)};
    };
    // Only depth 16 with format 3 takes the 5-6-5 layout; depth 15 and other 16-bit formats keep
    // 5-5-5. Doubling green moves a 5-5-5 value into 5-6-5: 0x7FFF, with all fields 31, becomes 31
    // * 2048 + 31 * 64 + 31 = 0xFFDF.
    bool is565 = screen.depth == 16 && screen.format == 3;
    switch (screen.depth) {
        case 8:
            if (bits == 8) return {s[0]};
            return {};
        case 15:
        case 16:
            if (bits == 16) return le16(is565 ? r5 * 2048 + g5 * 64 + b5 : v16);
            // Source bytes come in the order blue, green, red and are truncated to the field
            // widths. White becomes 0xFFFF on 5-6-5 and 0x7FFF on 5-5-5, and green 128 becomes 128
            // / 4 * 32 = 0x0400.
            if (bits == 24 || bits == 32) {
                unsigned b = s[0], g = s[1], r = s[2];
                return le16(is565 ? (r / 8) * 2048 + (g / 4) * 32 + b / 8
                                  : (r / 8) * 1024 + (g / 8) * 32 + b / 8);
            }
            return {};
        case 24:
        case 32: {
            Bytes out;
            // Fields widen by multiplying by 8, so 31 becomes 248 and the low three bits are
            // always 0.
            if (bits == 16)
                out = {static_cast<std::uint8_t>(b5 * 8), static_cast<std::uint8_t>(g5 * 8),
                       static_cast<std::uint8_t>(r5 * 8)};
            else if (bits == 24 || bits == 32)
                out = {s[0], s[1], s[2]};
            else
                return {};
            // The fourth byte is the source's own only for a 32-bit source with alpha kept;
            // otherwise it is 0.
            if (screen.depth == 32) out.push_back(keepAlpha && bits == 32 ? s[3] : 0);
            return out;
        }
        default:
            return {};
    }
}

TEST_F(SpritePixelCopy, EveryScreenAndSourceDepthMatchesTheLongHandConversion) {
    // Depth 0 has no conversion, so that case checks that the copy returns 0 and writes nothing.
    const Screen screens[] = {{8, 1}, {15, 2}, {16, 2}, {16, 3}, {24, 4}, {24, 5}, {32, 6}, {32, 7}, {0, 1}};
    std::mt19937 random(1234);
    const std::int32_t width = 5, height = 3;
    for (Screen screen : screens) {
        for (std::int32_t bits : {8, 16, 24, 32}) {
            for (std::int32_t flags : {0, 8}) {
                for (bool bottomUp : {true, false}) {
                    SCOPED_TRACE(testing::Message()
                                 << "screen " << screen.depth << "/" << screen.format << ", source " << bits
                                 << " bits, flags " << flags << (bottomUp ? ", bottom-up" : ""));
                    Use(screen);
                    std::int32_t stride = SourceStride(width, bits);
                    Bytes source(static_cast<std::size_t>(stride * height));
                    for (auto& b : source) b = static_cast<std::uint8_t>(random());
                    SpritePicture picture;
                    picture.width = width;
                    picture.height = height;
                    picture.bitsPerPixel = bits;
                    picture.pixels = source.data();
                    picture.stride = stride;
                    picture.bottomUp = bottomUp;

                    bool keepAlpha = flags == 8;
                    // The pixel size depends only on the screen and source depth, so the first
                    // pixel gives it for all of them. A size of 0 marks a pairing with no
                    // conversion and skips building the expectation.
                    std::size_t pixelBytes = ReferencePixel(screen, bits, keepAlpha, source.data()).size();
                    const std::int32_t pitch = width * 4 + 6;  // wider than any row: the rest must stay
                    // Filling with 0xCC makes any stray write show up as a difference: a byte past
                    // a row's converted pixels, or any byte at all for a pairing that converts
                    // nothing.
                    Bytes surface(static_cast<std::size_t>(pitch * height), 0xCC);
                    Bytes expected = surface;
                    for (std::int32_t y = 0; y < height && pixelBytes; ++y) {
                        // A bottom-up picture stores its bottom row first: with height 3,
                        // destination row 0 reads stored row 2.
                        std::int32_t stored = bottomUp ? height - 1 - y : y;
                        for (std::int32_t x = 0; x < width; ++x) {
                            const std::uint8_t* s =
                                &source[static_cast<std::size_t>(stored * stride + x * bits / 8)];
                            Bytes pixel = ReferencePixel(screen, bits, keepAlpha, s);
                            std::copy(
                                pixel.begin(), pixel.end(),
                                expected.begin() + y * pitch + x * static_cast<std::int32_t>(pixelBytes));
                        }
                    }
                    EXPECT_EQ(CopySpritePixels(picture, surface.data(), pitch, flags), pixelBytes ? 1 : 0);
                    EXPECT_EQ(surface, expected);
                }
            }
        }
    }
}

struct HandCase {
    const char* name;
    Screen screen;
    std::int32_t bits;
    std::int32_t flags;
    Bytes source;  // one pixel
    Bytes pixel;   // what the surface holds
};

const HandCase kHandCases[] = {
    {"white on 5-6-5", {16, 3}, 24, 0, {255, 255, 255}, {0xFF, 0xFF}},
    {"half green on 5-6-5 is 0x0400", {16, 3}, 24, 0, {0, 128, 0}, {0x00, 0x04}},
    {"5-5-5 white from a BMP on 5-6-5 is 0xFFDF", {16, 3}, 16, 0, {0xFF, 0x7F}, {0xDF, 0xFF}},
    {"5-5-5 BMP pixel on 5-5-5 is copied", {16, 2}, 16, 0, {0x34, 0x92}, {0x34, 0x92}},
    {"white on 5-5-5 is 0x7FFF", {16, 2}, 32, 0, {255, 255, 255, 255}, {0xFF, 0x7F}},
    {"white on a 15-bit screen is 0x7FFF", {15, 1}, 24, 0, {255, 255, 255}, {0xFF, 0x7F}},
    {"5-5-5 white on 32 bits", {32, 7}, 16, 0, {0xFF, 0x7F}, {248, 248, 248, 0}},
    {"5-5-5 blue on 24 bits", {24, 5}, 16, 0, {0x1F, 0x00}, {248, 0, 0}},
    {"32-bit source keeps alpha with flag 8", {32, 7}, 32, 8, {1, 2, 3, 4}, {1, 2, 3, 4}},
    {"32-bit source without flag 8", {32, 7}, 32, 0, {1, 2, 3, 4}, {1, 2, 3, 0}},
    {"24-bit source ignores flag 8", {32, 7}, 24, 8, {1, 2, 3}, {1, 2, 3, 0}},
    {"red-first 32-bit screen still gets blue first", {32, 6}, 24, 0, {1, 2, 3}, {1, 2, 3, 0}},
    {"red-first 24-bit screen still gets blue first", {24, 4}, 32, 0, {1, 2, 3, 4}, {1, 2, 3}},
    {"8-bit index on an 8-bit screen", {8, 1}, 8, 0, {77}, {77}},
};

TEST_F(SpritePixelCopy, HandWorkedPixels) {
    for (const auto& c : kHandCases) {
        SCOPED_TRACE(c.name);
        Use(c.screen);
        Bytes source = c.source;
        // Stride 4 holds any one pixel, so shorter sources are zero-padded up to it.
        source.resize(4, 0);  // one pixel's row, padded
        SpritePicture picture;
        picture.width = 1;
        picture.height = 1;
        picture.bitsPerPixel = c.bits;
        picture.pixels = source.data();
        picture.stride = 4;
        // The surface is exactly one destination pixel, and its size also serves as the pitch.
        Bytes surface(c.pixel.size());
        ASSERT_EQ(
            CopySpritePixels(picture, surface.data(), static_cast<std::int32_t>(surface.size()), c.flags), 1);
        EXPECT_EQ(surface, c.pixel);
    }
}

TEST_F(SpritePixelCopy, AnEmptyPictureIsNotCopied) {
    Bytes surface(4, 0xCC);
    // A default-constructed picture yields 0 and leaves all four bytes at 0xCC.
    EXPECT_EQ(CopySpritePixels(SpritePicture{}, surface.data(), 4, 0), 0);
    EXPECT_EQ(surface, Bytes(4, 0xCC));
}

}  // namespace
