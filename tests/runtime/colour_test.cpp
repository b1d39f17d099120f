/*
 * Checks that RGB puts red in the low byte, green next and blue above. Nothing is masked, so 0x1FF
 * red carries into green. Red, Green and Blue each take one byte, so bits above 24 are dropped:
 * 0xAB123456 gives blue 0x12.
 */
#include "runtime/colour.h"

#include <gtest/gtest.h>

TEST(Colour, PacksWithoutMaskingAndSplitsByteWise) {
    struct Case {
        int r, g, b;
        Colour packed;
    };
    constexpr Case kCases[] = {
        {0, 0, 0, 0},           {255, 0, 255, 0xFF00FF},   {253, 79, 12, 0x0C4FFD},
        {0x1FF, 0, 0, 0x1FF},  // red overflows into green
        {0, 0x100, 0, 0x10000}, {255, 255, 255, 0xFFFFFF},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.packed);
        EXPECT_EQ(RGB(c.r, c.g, c.b), c.packed);
    }
    EXPECT_EQ(Red(0x0C4FFD), 253);
    EXPECT_EQ(Green(0x0C4FFD), 79);
    EXPECT_EQ(Blue(0x0C4FFD), 12);
    EXPECT_EQ(Blue(0xAB123456u), 0x12);
}
