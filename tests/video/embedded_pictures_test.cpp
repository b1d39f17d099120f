// The pictures stored in the program: formats, sizes and where the key colour may be.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assets/assets.h"
#include "tests/video/picture_fixture.h"
#include "video/sprite_picture.h"
#include "video/sprite_pixel_copy.h"

namespace {

using EmbeddedPictures = PictureTest;

// This reads a big-endian 32-bit value, as PNG stores the IHDR width and height. The bytes 00 00
// 03 20 give 800.
std::uint32_t BigEndian32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
// This reads a little-endian 32-bit value, as in the BMP headers. The bytes 36 C0 12 00 give
// 0x12C036 = 1228854.
std::uint32_t Little32(const unsigned char* p) {
    return p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}

// Key pixels per row of the picture caught onto a 32-bit screen (only exact magenta counts).
std::vector<int> KeyPixelsPerRow(const SpritePicture& p) {
    // The buffer has 4 bytes per pixel and a pitch of width * 4, the layout of a 32-bit screen.
    std::vector<std::uint8_t> surface(static_cast<std::size_t>(p.width) * 4 *
                                      static_cast<std::size_t>(p.height));
    EXPECT_EQ(CopySpritePixels(p, surface.data(), p.width * 4, 0), 1);
    std::vector<int> keyed(static_cast<std::size_t>(p.height), 0);
    // Magenta has its first and third bytes at 255 and its middle byte at 0, so the test holds
    // whichever way red and blue are ordered. Pixel i / 4 lies in row i / 4 / width.
    for (std::size_t i = 0; i < surface.size(); i += 4)
        if (surface[i] == 255 && surface[i + 1] == 0 && surface[i + 2] == 255)
            ++keyed[i / 4 / static_cast<std::size_t>(p.width)];
    return keyed;
}

// Both firstRow and lastRow are inclusive, and key tells whether no pixel, some pixels or every
// pixel of those rows is magenta.
struct KeyBand {
    int firstRow;
    int lastRow;
    enum { None, Some, All } key;
};

struct PngAsset {
    const char* name;
    const unsigned char* data;
    std::size_t size;
    std::int32_t width;
    std::int32_t height;
    std::vector<KeyBand> bands;
};

// The two pictures mirror each other: the logo's key fills its last rows and the background's key
// fills its first rows, with a mixed band of rows 90-130 in both.
TEST_F(EmbeddedPictures, PngPicturesAre8BitRgbWithTheirKeyColourWhereItBelongs) {
    const PngAsset assets[] = {
        {"logo",
         LogoImage,
         LogoImageSize,
         800,
         136,
         {{0, 89, KeyBand::None}, {90, 130, KeyBand::Some}, {131, 135, KeyBand::All}}},
        {"background",
         BackgroundImage,
         BackgroundImageSize,
         800,
         600,
         {{0, 89, KeyBand::All}, {90, 130, KeyBand::Some}, {131, 599, KeyBand::None}}},
    };
    for (const auto& a : assets) {
        SCOPED_TRACE(a.name);
        // This covers the 8-byte signature, the IHDR length and type, its 13 data bytes and its
        // CRC. The IHDR data starts at offset 16.
        ASSERT_GT(a.size, 33u);
        const unsigned char* ihdr = a.data + 16;
        EXPECT_EQ(BigEndian32(ihdr), static_cast<std::uint32_t>(a.width));
        EXPECT_EQ(BigEndian32(ihdr + 4), static_cast<std::uint32_t>(a.height));
        EXPECT_EQ(ihdr[8], 8);                           // bit depth
        EXPECT_EQ(ihdr[9], 2);                           // RGB
        EXPECT_EQ(ihdr[12], 0);                          // not interlaced
        SpritePicture p = ReadSpritePicture(a.data, 0);  // as the demo catches it: no length
        ASSERT_TRUE(p) << platform::LastError();
        EXPECT_EQ(p.bitsPerPixel, 24);
        std::vector<int> keyed = KeyPixelsPerRow(p);
        for (const auto& band : a.bands) {
            for (int row = band.firstRow; row <= band.lastRow; ++row) {
                SCOPED_TRACE(row);
                // This index stays in range only while every band lies inside the picture's
                // height.
                int k = keyed[static_cast<std::size_t>(row)];
                switch (band.key) {
                    case KeyBand::None:
                        EXPECT_EQ(k, 0);
                        break;
                    case KeyBand::All:
                        EXPECT_EQ(k, a.width);
                        break;
                    case KeyBand::Some:
                        EXPECT_TRUE(k > 0 && k < a.width) << k;
                        break;
                }
            }
        }
        FreeSpritePicture(p);
    }
}

// The file is 54 header bytes plus 640 * 640 * 3 = 1228800 pixel bytes. Each 1920-byte row is
// already a multiple of 4, so there is no padding.
TEST_F(EmbeddedPictures, StagePicturesAre640x640BottomUp24BitBmps) {
    const unsigned char* stages[] = {StagePicture1, StagePicture2, StagePicture3};
    const std::size_t sizes[] = {StagePicture1Size, StagePicture2Size, StagePicture3Size};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const unsigned char* d = stages[i];
        ASSERT_EQ(sizes[i], 1228854u);
        // The offsets checked are the file size at 2, the reserved field at 6, the pixel offset at
        // 10, the info size at 14, the width and height at 18 and 22, the bit count at 28 and the
        // compression at 30.
        EXPECT_EQ(std::memcmp(d, "BM", 2), 0);
        EXPECT_EQ(Little32(d + 2), 1228854u);
        EXPECT_EQ(Little32(d + 6), 0u);
        EXPECT_EQ(Little32(d + 10), 54u);
        EXPECT_EQ(Little32(d + 14), 40u);
        EXPECT_EQ(Little32(d + 18), 640u);
        EXPECT_EQ(Little32(d + 22), 640u);  // positive: bottom-up
        EXPECT_EQ(d[28], 24);
        EXPECT_EQ(Little32(d + 30), 0u);
        SpritePicture p = ReadSpritePicture(d, 4);
        ASSERT_TRUE(p);
        EXPECT_TRUE(p.bottomUp);
        // A stage picture must have no key-colour pixel at all.
        for (int row : KeyPixelsPerRow(p)) ASSERT_EQ(row, 0);
        if (i > 0) {
            // Only the pixel data is compared, because the headers are identical.
            EXPECT_NE(std::memcmp(d + 54, stages[i - 1] + 54, 1228800), 0) << "pictures must differ";
        }
        FreeSpritePicture(p);
    }
}

}  // namespace
