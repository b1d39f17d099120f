// Pixel formats: the shortcut for 8-bit blue, green, red channels against the channel-by-channel
// loop every other format takes, and the widening of narrow channels.
#include "platform/display/pixel_format.h"

#include <gtest/gtest.h>

#include <random>

using namespace platform;

TEST(PixelFormat, TheShortcutForEightBitChannelsMatchesTheChannelLoop) {
    struct Format {
        const char* name;
        PixelFormat format;
    };
    const Format formats[] = {
        {"32-bit blue first", RgbFormat(32, 0xFF0000, 0xFF00, 0xFF)},
        {"32-bit with alpha", ArgbFormat()},
        {"24-bit", RgbFormat(24, 0xFF0000, 0xFF00, 0xFF)},
        {"32-bit red first", RgbFormat(32, 0xFF, 0xFF00, 0xFF0000)},
        {"5-6-5", RgbFormat(16, 0xF800, 0x07E0, 0x001F)},
    };
    std::mt19937 random(20250106);
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        for (int i = 0; i < 20000; ++i) {
            // Any bits, the unused and alpha bytes included, which the colour must ignore.
            const std::uint32_t pixel = i < 4 ? std::uint32_t(0xFF) << (8 * i) : std::uint32_t(random());
            ASSERT_EQ(UnpackPixel(f.format, pixel), UnpackPixelByChannel(f.format, pixel))
                << std::hex << pixel;
        }
    }
}

TEST(PixelFormat, NarrowChannelsWidenByRepeatingTheirTopBits) {
    const PixelFormat rgb565 = RgbFormat(16, 0xF800, 0x07E0, 0x001F);
    struct Case {
        std::uint32_t pixel;
        std::uint32_t colour;  // 0x00BBGGRR
    };
    const Case cases[] = {
        {0xF800, 0x0000FF},  // red 31 -> 255
        {0x07E0, 0x00FF00},  // green 63 -> 255
        {0x0001, 0x080000},  // blue 1 -> 00001 000 | 00001's top three bits: 8
        {0x8000, 0x000084},  // red 16 -> 10000 100
        {0x0020, 0x000400},  // green 1 -> 000001 00
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnpackPixel(rgb565, c.pixel), c.colour) << std::hex << c.pixel;
        EXPECT_EQ(PackColour(rgb565, c.colour), c.pixel) << std::hex << c.colour;
    }
}
