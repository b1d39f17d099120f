/*
 * Checks the 2D drawing layer against hand-worked expectations on small device-independent
 * sections: where pixels are stored, which pixels lines and rectangles light, how mixes and raster
 * operations change them, how block and stretched copies convert, clip and average, and that no
 * object outlives a test. Canvas owns a section selected into a memory context and reads stored
 * pixels by its own address arithmetic, kept apart from the code under test. PenIn selects a pen
 * for one scope. Most tests fill a background, draw, and compare the set or map of changed pixels
 * with the expected one.
 */
#include "platform/gdi/gdi.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace platform;

namespace {

using Pixels = std::set<std::pair<int, int>>;

// A device-independent section selected into its own memory context. Stored pixels are read
// where such a section keeps them, worked out here apart from the code under test: rows padded
// to 4 bytes, bottom-up unless the height is negative.
class Canvas {
  public:
    // bytes_ is bitsPerPixel / 8, and stride_ rounds each row up to 4 bytes: width 5 at 24 bits
    // gives (120 + 31) / 32 * 4 = 16.
    Canvas(std::int32_t width, std::int32_t height, std::uint16_t bitsPerPixel = 32, bool topDown = false,
           const std::uint32_t* colourTable = nullptr)
        : width_(width),
          height_(height),
          bytes_(bitsPerPixel / 8),
          topDown_(topDown),
          stride_((width * bitsPerPixel + 31) / 32 * 4) {
        BitmapInfo info{};
        info.header =
            BitmapInfoHeader{40, width, topDown ? -height : height, 1, bitsPerPixel, BI_RGB, 0, 0, 0, 0, 0};
        // A table is copied only when one is given, which the palette cases below need.
        if (colourTable) std::memcpy(info.colours, colourTable, sizeof info.colours);
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<std::uint8_t*>(bits);
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bitmap_);
    }
    ~Canvas() {
        DeleteDC(dc);
        DeleteObject(bitmap_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Bottom-up sections store row y at height - 1 - y: in a 4x3 section at 32 bits, y 0 is stored
    // row 2, 32 bytes in.
    std::uint8_t* Address(int x, int y) const {
        int row = topDown_ ? y : height_ - 1 - y;
        return bits_ + row * stride_ + x * bytes_;
    }
    // Copies only bytes_ bytes into a zeroed word, so a 24-bit pixel reads with a zero top byte
    // and a 16-bit one with a zero top half; on a little-endian host the stored bytes land in the
    // low bits.
    std::uint32_t Raw(int x, int y) const {
        std::uint32_t value = 0;
        std::memcpy(&value, Address(x, y), bytes_);
        return value;
    }
    // Writes only the low bytes_ bytes of value, so a 16-bit canvas keeps only the low 16 bits.
    void SetRaw(int x, int y, std::uint32_t value) { std::memcpy(Address(x, y), &value, bytes_); }
    void Fill(std::uint32_t value) {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) SetRaw(x, y, value);
        }
    }
    // Coordinates come back relative to the origin, so a line started at (10, 10) is compared as
    // offsets from its start.
    Pixels Differing(std::uint32_t background, int originX = 0, int originY = 0) const {
        Pixels found;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                if (Raw(x, y) != background) found.insert({x - originX, y - originY});
            }
        }
        return found;
    }
    // One character per pixel: the first of marks whose value matches, else '?'.
    std::vector<std::string> Map(const std::vector<std::pair<char, std::uint32_t>>& marks) const {
        std::vector<std::string> rows;
        for (int y = 0; y < height_; ++y) {
            std::string row;
            for (int x = 0; x < width_; ++x) {
                char c = '?';
                for (auto [mark, value] : marks) {
                    if (Raw(x, y) == value) {
                        c = mark;
                        break;
                    }
                }
                row += c;
            }
            rows.push_back(row);
        }
        return rows;
    }
    // All three handles must exist: a failed section leaves bits_ null.
    bool Valid() const { return bitmap_ && bits_ && dc; }

    HDC dc = nullptr;

  private:
    std::int32_t width_, height_, bytes_;
    bool topDown_;
    std::int32_t stride_;
    HBITMAP bitmap_ = nullptr;
    std::uint8_t* bits_ = nullptr;
};

// Selects a solid pen of a colour for the lifetime of the object.
class PenIn {
  public:
    // The pen's previous object is restored in the destructor before the pen is deleted, so the
    // pen is never deleted while it is still selected.
    PenIn(HDC dc, int style, COLORREF colour) : dc_(dc), pen_(CreatePen(style, 0, colour)) {
        previous_ = SelectObject(dc_, pen_);
    }
    ~PenIn() {
        SelectObject(dc_, previous_);
        DeleteObject(pen_);
    }

  private:
    HDC dc_;
    HPEN pen_;
    HGDIOBJ previous_;
};

constexpr std::uint32_t kWhite = 0x00FFFFFF;  // 32-bit pixels are 0x00RRGGBB

}  // namespace

TEST(Gdi, DeviceIndependentSectionsStoreRowsBottomUpAndPadThemToFourBytes) {
    struct Case {
        const char* name;
        std::uint16_t bpp;
        std::int32_t width, height;
        bool topDown;
        std::int32_t x, y;
        COLORREF colour;
        std::size_t offset;  // from the first byte of the bits, worked out by hand
        std::vector<std::uint8_t> bytes;
    };
    const Case kCases[] = {
        // 4x3 at 32 bits: stride 16; (1,0) is in the last stored row: 2*16 + 4.
        {"32-bit bottom-up", 32, 4, 3, false, 1, 0, 0x332211, 36, {0x33, 0x22, 0x11, 0x00}},
        {"32-bit top-down", 32, 4, 3, true, 1, 0, 0x332211, 4, {0x33, 0x22, 0x11, 0x00}},
        // 5 pixels of 3 bytes pad to a stride of 16; (4,1) is in the first stored row: 12. Blue first.
        {"24-bit padded", 24, 5, 2, false, 4, 1, 0x030201, 12, {0x03, 0x02, 0x01}},
        // 3 pixels of 2 bytes pad to 8; (2,0) is in the second stored row: 8 + 4. Red is 0x7C00.
        {"16-bit 5-5-5", 16, 3, 2, false, 2, 0, 0x0000FF, 12, {0x00, 0x7C}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(c.width, c.height, c.bpp, c.topDown);
        ASSERT_TRUE(canvas.Valid());
        ASSERT_TRUE(SetPixelV(canvas.dc, c.x, c.y, c.colour));
        // row0 is the first stored row (row 0 for top-down, height - 1 for bottom-up), so each
        // offset counts from the first byte of the bits.
        const std::uint8_t* row0 = canvas.Address(0, c.topDown ? 0 : c.height - 1);
        EXPECT_EQ(std::vector<std::uint8_t>(row0 + c.offset, row0 + c.offset + c.bytes.size()), c.bytes);
        // GetPixel must give back the same COLORREF, so the 5-5-5 case uses full red, which
        // narrows to 31 and widens back to 255.
        EXPECT_EQ(GetPixel(canvas.dc, c.x, c.y), c.colour);
    }
}

TEST(Gdi, LinesLightOnePixelPerMajorStepAndOmitTheEndPointInEveryOctant) {
    struct Case {
        const char* name;  // "tie": the line passes exactly between two pixels
        int dx, dy;
        Pixels pixels;  // relative to the start
    };
    const Case kCases[] = {
        {"right", 5, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"left", -5, 0, {{0, 0}, {-1, 0}, {-2, 0}, {-3, 0}, {-4, 0}}},
        {"down", 0, 4, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        {"up", 0, -4, {{0, 0}, {0, -1}, {0, -2}, {0, -3}}},
        {"45 down-right", 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {"45 down-left", -3, 3, {{0, 0}, {-1, 1}, {-2, 2}}},
        {"45 up-right", 3, -3, {{0, 0}, {1, -1}, {2, -2}}},
        {"45 up-left", -3, -3, {{0, 0}, {-1, -1}, {-2, -2}}},
        // Slope 1/2 is x-major: an exact half goes to the smaller y.
        {"1/2 down-right tie", 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"1/2 up-right tie", 4, -2, {{0, 0}, {1, -1}, {2, -1}, {3, -2}}},
        {"1/2 down-left tie", -4, 2, {{0, 0}, {-1, 0}, {-2, 1}, {-3, 1}}},
        {"1/2 up-left tie", -4, -2, {{0, 0}, {-1, -1}, {-2, -1}, {-3, -2}}},
        // Slope 2/1 is y-major: an exact half goes to the smaller x.
        {"2/1 down-right tie", 2, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {"2/1 down-left tie", -2, 4, {{0, 0}, {-1, 1}, {-1, 2}, {-2, 3}}},
        {"2/1 up-right tie", 2, -4, {{0, 0}, {0, -1}, {1, -2}, {1, -3}}},
        {"2/1 up-left tie", -2, -4, {{0, 0}, {-1, -1}, {-1, -2}, {-2, -3}}},
        // Without ties the nearest pixel wins: 1/3 -> 0, 2/3 -> 1.
        {"1/3 down-right", 3, 1, {{0, 0}, {1, 0}, {2, 1}}},
        {"1/3 up-left", -3, -1, {{0, 0}, {-1, 0}, {-2, -1}}},
        {"3/1 down-right", 1, 3, {{0, 0}, {0, 1}, {1, 2}}},
        {"a point", 0, 0, {}},
    };
    // A 21x21 canvas with the start at (10, 10) leaves room for every offset in each direction.
    Canvas canvas(21, 21);
    // Pen colour 0 draws black on the white background.
    PenIn pen(canvas.dc, PS_SOLID, 0);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        canvas.Fill(kWhite);
        MoveToEx(canvas.dc, 10, 10, nullptr);
        ASSERT_TRUE(LineTo(canvas.dc, 10 + c.dx, 10 + c.dy));
        EXPECT_EQ(canvas.Differing(kWhite, 10, 10), c.pixels);

        // Drawn the other way: the same pixels, with the other end omitted.
        Pixels reversed = c.pixels;
        // Drawn backwards, the start (0, 0) becomes the omitted end and (dx, dy) the lit start.
        // The ties still go to the smaller coordinate: 4, 2 from (4, 2) back to (0, 0) lights (3,
        // 1), (2, 1), (1, 0) and (4, 2). A point draws nothing either way, so its set is left as
        // it is.
        if (c.dx != 0 || c.dy != 0) {
            reversed.erase({0, 0});
            reversed.insert({c.dx, c.dy});
        }
        canvas.Fill(kWhite);
        MoveToEx(canvas.dc, 10 + c.dx, 10 + c.dy, nullptr);
        LineTo(canvas.dc, 10, 10);
        EXPECT_EQ(canvas.Differing(kWhite, 10, 10), reversed);
    }
}

TEST(Gdi, LinesFarOutsideTheTargetDrawOnlyTheirVisiblePart) {
    struct Case {
        const char* name;
        Point from, to;
        Pixels pixels;
    };
    const Case kCases[] = {
        {"row across", {INT32_MIN, 2}, {INT32_MAX, 2}, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {"column across", {3, INT32_MAX}, {3, INT32_MIN}, {{3, 0}, {3, 1}, {3, 2}, {3, 3}}},
        {"diagonal", {-1000000000, -1000000000}, {1000000000, 1000000000}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        // x = (y + 2e9) / 4e9: exactly one half on row 0 (the smaller x), just over it below.
        {"steep tie", {0, -2000000000}, {1, 2000000000}, {{0, 0}, {1, 1}, {1, 2}, {1, 3}}},
        {"missing", {-10, -10}, {-1, 20}, {}},
    };
    // A 6x4 canvas, so the row-across line spans the whole 32-bit range and keeps only six pixels.
    Canvas canvas(6, 4);
    PenIn pen(canvas.dc, PS_SOLID, 0);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        canvas.Fill(kWhite);
        MoveToEx(canvas.dc, c.from.x, c.from.y, nullptr);
        LineTo(canvas.dc, c.to.x, c.to.y);
        EXPECT_EQ(canvas.Differing(kWhite), c.pixels);
    }
}

TEST(Gdi, InvertingLinesJoinedAtAVertexInvertItOnceAndKeepTheUnusedByteZero) {
    Canvas canvas(8, 6);
    // The inverted background is 0x123456 ^ 0xFFFFFF = 0xEDCBA9, with the unused top byte kept 0.
    canvas.Fill(0x00123456);
    // SetROP2 returns the mix it replaces, and a new context starts with R2_COPYPEN.
    EXPECT_EQ(SetROP2(canvas.dc, R2_NOT), R2_COPYPEN);
    MoveToEx(canvas.dc, 1, 1, nullptr);
    LineTo(canvas.dc, 5, 1);
    LineTo(canvas.dc, 5, 4);
    // (5, 1) ends the first line and starts the second; inverted by both lines it would return to
    // the background, so finding it changed shows the first line leaves out its end. The final end
    // (5, 4) is left out too.
    Pixels expected = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 2}, {5, 3}};
    EXPECT_EQ(canvas.Differing(0x00123456), expected);
    for (auto [x, y] : expected) EXPECT_EQ(canvas.Raw(x, y), 0x00EDCBA9u) << x << "," << y;
    Point position{};
    // MoveToEx reports the position it replaces: the end of the last LineTo.
    MoveToEx(canvas.dc, 0, 0, &position);
    EXPECT_EQ(position.x, 5);
    EXPECT_EQ(position.y, 4);
}

TEST(Gdi, ANullPenDrawsNoLineButMovesThePosition) {
    Canvas canvas(8, 4);
    canvas.Fill(kWhite);
    PenIn pen(canvas.dc, PS_NULL, 0);
    MoveToEx(canvas.dc, 0, 1, nullptr);
    EXPECT_TRUE(LineTo(canvas.dc, 7, 1));
    // A null pen changes no pixel, yet LineTo still succeeds and moves the position to (7, 1).
    EXPECT_TRUE(canvas.Differing(kWhite).empty());
    Point position{};
    MoveToEx(canvas.dc, 0, 0, &position);
    EXPECT_EQ(position.x, 7);
}

TEST(Gdi, RectanglesCoverTheirWidthTimesHeightWithOutlineAndInterior) {
    constexpr COLORREF kPen = 0x0000FF, kBrush = 0xFF0000;  // red pen, blue brush
    struct Case {
        const char* name;
        Rect rect;
        bool pen, brush;
        std::vector<std::string> map;  // P pen, B brush, . untouched
    };
    // Outline and interior together cover right - left by bottom - top pixels: {1, 1, 5, 4} covers
    // x 1..4 and y 1..3. Swapped corners give the same rectangle. With no pen the fill shrinks by
    // one on the right and bottom, to x 1..3 and y 1..2. In "partly outside" only the right and
    // bottom outline, at x 2 and y 2, fall on the canvas.
    const Case kCases[] = {
        {"1x1", {1, 1, 2, 2}, true, true, {"......", ".P....", "......", "......", "......"}},
        {"2x2", {0, 0, 2, 2}, true, true, {"PP....", "PP....", "......", "......", "......"}},
        {"4x3", {1, 1, 5, 4}, true, true, {"......", ".PPPP.", ".PBBP.", ".PPPP.", "......"}},
        {"4x3 corners swapped", {5, 4, 1, 1}, true, true, {"......", ".PPPP.", ".PBBP.", ".PPPP.", "......"}},
        {"4x3 null brush", {1, 1, 5, 4}, true, false, {"......", ".PPPP.", ".P..P.", ".PPPP.", "......"}},
        {"4x3 null pen: one smaller",
         {1, 1, 5, 4},
         false,
         true,
         {"......", ".BBB..", ".BBB..", "......", "......"}},
        {"partly outside", {-2, -1, 3, 3}, true, true, {"BBP...", "BBP...", "PPP...", "......", "......"}},
        {"empty", {2, 2, 2, 4}, true, true, {"......", "......", "......", "......", "......"}},
    };
    Canvas canvas(6, 5);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        canvas.Fill(kWhite);
        // Built inside the loop, so each case's pen is released at the end of its pass.
        PenIn pen(canvas.dc, c.pen ? PS_SOLID : PS_NULL, kPen);
        HBRUSH brush = c.brush ? CreateSolidBrush(kBrush) : nullptr;
        // With no brush the stock NULL_BRUSH is selected; the previous object is put back before
        // the brush is deleted.
        HGDIOBJ previous = SelectObject(canvas.dc, c.brush ? brush : GetStockObject(NULL_BRUSH));
        // The position is set to (4, 4) so that the check after drawing shows Rectangle leaves it
        // alone.
        MoveToEx(canvas.dc, 4, 4, nullptr);
        EXPECT_TRUE(Rectangle(canvas.dc, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom));
        // A COLORREF keeps red in its low byte, while 32-bit pixels keep it in bits 16-23: the red
        // pen 0x0000FF is stored as 0x00FF0000 and the blue brush 0xFF0000 as 0x000000FF.
        EXPECT_EQ(canvas.Map({{'.', kWhite}, {'P', 0x00FF0000}, {'B', 0x000000FF}}), c.map);
        Point position{};
        MoveToEx(canvas.dc, 0, 0, &position);
        EXPECT_EQ(position.x, 4);  // the current position is neither used nor moved
        SelectObject(canvas.dc, previous);
        if (brush) DeleteObject(brush);
    }
}

TEST(Gdi, InvertingRectanglesInvertEveryCoveredPixelOnceInTheColourBitsOnly) {
    struct Case {
        const char* name;
        std::uint16_t bpp;
        std::uint32_t before, after;
    };
    // In 5-5-5 only the low 15 bits are inverted: 0x1234 ^ 0x7FFF = 0x6DCB.
    constexpr Case kCases[] = {
        {"32-bit", 32, 0x00123456, 0x00EDCBA9},
        {"16-bit 5-5-5: the top bit stays clear", 16, 0x1234, 0x6DCB},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(6, 5, c.bpp);
        canvas.Fill(c.before);
        SetROP2(canvas.dc, R2_NOT);
        // The outline and the interior are each inverted once, so every covered pixel ends up
        // inverted exactly once.
        Rectangle(canvas.dc, 1, 1, 5, 4);
        EXPECT_EQ(canvas.Map({{'.', c.before}, {'x', c.after}}),
                  (std::vector<std::string>{"......", ".xxxx.", ".xxxx.", ".xxxx.", "......"}));
    }
}

TEST(Gdi, FillRectExcludesTheRightAndBottomEdges) {
    Canvas canvas(4, 3);
    canvas.Fill(kWhite);
    Rect rect{1, 1, 3, 2};
    // {1, 1, 3, 2} fills x 1..2 on row 1 only; FillRect returns 1 on success.
    EXPECT_EQ(FillRect(canvas.dc, &rect, GetStockObject(BLACK_BRUSH)), 1);
    EXPECT_EQ(canvas.Differing(kWhite), (Pixels{{1, 1}, {2, 1}}));
}

TEST(Gdi, BlockCopiesConvertBetweenFormatsAndApplyTheirRasterOperation) {
    // Colour tables hold blue, green, red, 0 in memory: 0x00RRGGBB.
    std::uint32_t table[256] = {0x000000, 0xFF0000, 0x00FF00, 0x102030};
    struct Case {
        const char* name;
        std::uint16_t sourceBpp, destinationBpp;
        std::uint32_t source, destination;
        std::uint32_t rop;
        std::uint32_t expected;
    };
    // Not-source-erase inverts source OR destination in the colour bits only: 0x0F0F0F | 0xF000F0
    // = 0xFF0FFF gives 0x00F000; in 5-5-5, 0x001F | 0x7C00 = 0x7C1F gives 0x03E0; black on black
    // gives 0, inverted in 5-5-5 to 0x7FFF. 0xF01010 is nearest to entry 1, pure red.
    const Case kCases[] = {
        {"32 to 32", 32, 32, 0x00ABCDEF, 0, SRCCOPY, 0x00ABCDEF},
        {"24 to 32", 24, 32, 0xABCDEF, 0, SRCCOPY, 0x00ABCDEF},
        {"32 to 24", 32, 24, 0x00ABCDEF, 0, SRCCOPY, 0xABCDEF},
        // Green 0x80 to 5 bits rounds to nearest: (128 * 31 + 127) / 255 = 16.
        {"32 to 5-5-5", 32, 16, 0x00FF8000, 0, SRCCOPY, 0x7E00},
        // 5-bit channels widen by repeating their top bits: 16 = 10000b -> 10000100b.
        {"5-5-5 to 32", 16, 32, 0x7E00, 0, SRCCOPY, 0x00FF8400},
        {"palette to 32", 8, 32, 3, 0, SRCCOPY, 0x00102030},
        {"32 to the nearest palette entry", 32, 8, 0x00F01010, 0, SRCCOPY, 1},
        {"palette to the same palette", 8, 8, 3, 0, SRCCOPY, 3},
        {"not-source-erase 32", 32, 32, 0x000F0F0F, 0x00F000F0, NOTSRCERASE, 0x0000F000},
        {"not-source-erase 5-5-5", 16, 16, 0x001F, 0x7C00, NOTSRCERASE, 0x03E0},
        {"not-source-erase of black on black across formats", 32, 16, 0, 0, NOTSRCERASE, 0x7FFF},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Both canvases get the same table, so 8-bit sources and destinations share one palette.
        Canvas source(1, 1, c.sourceBpp, false, table), destination(1, 1, c.destinationBpp, false, table);
        source.SetRaw(0, 0, c.source);
        destination.SetRaw(0, 0, c.destination);
        EXPECT_TRUE(BitBlt(destination.dc, 0, 0, 1, 1, source.dc, 0, 0, c.rop));
        EXPECT_EQ(destination.Raw(0, 0), c.expected);
    }
}

TEST(Gdi, BlockCopiesAreClippedToTheSourceAndTheDestination) {
    struct Case {
        const char* name;
        int x, y, sourceX, sourceY;
    };
    constexpr Case kCases[] = {
        {"destination overhangs top and right", 2, -1, 0, 0},
        {"source overhangs bottom and right", 0, 0, 2, 2},
        {"source starts before its top-left", 0, 0, -1, -2},
        {"entirely outside", 10, 0, 0, 0},
    };
    constexpr std::uint32_t kMarker = 0x00777777;
    // Gives each source pixel its own value: (2, 3) gives 0x00030400.
    auto unique = [](int x, int y) { return std::uint32_t(0x00010000 * (x + 1) + 0x100 * (y + 1)); };
    Canvas source(4, 4), destination(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) source.SetRaw(x, y, unique(x, y));
    }
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Refilled with the marker for every case, so each case sees only its own copy.
        destination.Fill(kMarker);
        EXPECT_TRUE(BitBlt(destination.dc, c.x, c.y, 4, 4, source.dc, c.sourceX, c.sourceY, SRCCOPY));
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                // Copied exactly when the pixel is inside the 4x4 block and its source pixel exists.
                int u = x - c.x, v = y - c.y, sx = c.sourceX + u, sy = c.sourceY + v;
                bool copied = u >= 0 && u < 4 && v >= 0 && v < 4 && sx >= 0 && sx < 4 && sy >= 0 && sy < 4;
                EXPECT_EQ(destination.Raw(x, y), copied ? unique(sx, sy) : kMarker) << x << "," << y;
            }
        }
    }
}

TEST(Gdi, ABlockCopyWithinOneContextReadsEverySourcePixelBeforeOverwritingIt) {
    struct Case {
        const char* name;
        int x, y, sourceX, sourceY;
    };
    // In both directions a copy taken in the wrong order would read pixels it had already
    // overwritten; the canvas is refilled before each case.
    constexpr Case kCases[] = {{"down and right", 1, 1, 0, 0}, {"up and left", 0, 0, 1, 1}};
    auto unique = [](int x, int y) { return std::uint32_t(0x00010000 * (x + 1) + 0x100 * (y + 1)); };
    Canvas canvas(4, 4);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) canvas.SetRaw(x, y, unique(x, y));
        }
        BitBlt(canvas.dc, c.x, c.y, 3, 3, canvas.dc, c.sourceX, c.sourceY, SRCCOPY);
        for (int v = 0; v < 3; ++v) {
            for (int u = 0; u < 3; ++u)
                EXPECT_EQ(canvas.Raw(c.x + u, c.y + v), unique(c.sourceX + u, c.sourceY + v));
        }
    }
}

TEST(Gdi, StretchedCopiesFollowTheStretchMode) {
    struct Case {
        const char* name;
        int mode;
        std::vector<std::uint32_t> source;  // one row of 0x00RRGGBB
        int width;
        std::vector<std::uint32_t> expected;
    };
    // Worked cases: halftone 2:1 averages 0 and 255 to 127.5 -> 0x80 and 0x0A and 0x14 to 0x0F.
    // Halftone 2:3 samples centres at (d + 0.5) * 2 / 3 = 0.33, 1, 1.67, so source pixels 0, 1, 1.
    // Colour-on-colour 3:2 takes floor((d + 0.5) * 3 / 2) = 0, 2. Black-on-white ANDs the pixels:
    // 0xFF00FF & 0x0F0F0F = 0x0F000F.
    const Case kCases[] = {
        // Halftone shrinks by area-weighted averages, rounded to nearest: (0 + 255) / 2 -> 128.
        {"halftone 2:1", HALFTONE, {0x000AFF, 0xFF1400, 0x0A1E28, 0x14283D}, 2, {0x800F80, 0x0F2333}},
        // 3:2: the middle pixel counts half for each: (0 + 90/2) / 1.5 = 30, (90/2 + 200) / 1.5 = 163.3.
        {"halftone 3:2", HALFTONE, {0x000000, 0x5A1E03, 0xC83C09}, 2, {0x1E0A01, 0xA33207}},
        {"halftone 1:1", HALFTONE, {0x102030, 0x405060}, 2, {0x102030, 0x405060}},
        {"halftone 1:2 replicates",
         HALFTONE,
         {0x102030, 0x405060},
         4,
         {0x102030, 0x102030, 0x405060, 0x405060}},
        {"halftone 2:3 takes the pixel under each centre",
         HALFTONE,
         {0x102030, 0x405060},
         3,
         {0x102030, 0x405060, 0x405060}},
        // Colour-on-colour: source pixel floor((d + 0.5) * 4 / 2) = 1, 3.
        {"colour-on-colour 2:1",
         COLORONCOLOR,
         {0x000001, 0x000002, 0x000003, 0x000004},
         2,
         {0x000002, 0x000004}},
        {"colour-on-colour 3:2", COLORONCOLOR, {0x000001, 0x000002, 0x000003}, 2, {0x000001, 0x000003}},
        {"colour-on-colour 1:1", COLORONCOLOR, {0x000001, 0x000002}, 2, {0x000001, 0x000002}},
        {"colour-on-colour 1:2",
         COLORONCOLOR,
         {0x000001, 0x000002},
         4,
         {0x000001, 0x000001, 0x000002, 0x000002}},
        {"black-on-white 2:1 ands",
         BLACKONWHITE,
         {0xFF00FF, 0x0F0F0F, 0x123456, 0xFFFFFF},
         2,
         {0x0F000F, 0x123456}},
    };
    constexpr std::uint32_t kMarker = 0x00777777;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        int sourceWidth = int(c.source.size());
        // The destination is one column wider and one row taller than the drawn row, all marker,
        // so exactly width changed pixels shows nothing was written outside.
        Canvas source(sourceWidth, 1), destination(c.width + 1, 2);
        for (int x = 0; x < sourceWidth; ++x) source.SetRaw(x, 0, c.source[x]);
        destination.Fill(kMarker);
        SetStretchBltMode(destination.dc, c.mode);
        EXPECT_TRUE(StretchBlt(destination.dc, 0, 0, c.width, 1, source.dc, 0, 0, sourceWidth, 1, SRCCOPY));
        std::vector<std::uint32_t> row;
        for (int x = 0; x < c.width; ++x) row.push_back(destination.Raw(x, 0));
        EXPECT_EQ(row, c.expected);
        EXPECT_EQ(destination.Differing(kMarker).size(), std::size_t(c.width))
            << "wrote outside its rectangle";
    }
}

TEST(Gdi, HalftoneShrinksAveragingBothAxesAndStretchesClipToTheDestination) {
    Canvas square(2, 2), one(1, 1);
    square.SetRaw(0, 0, 0x000000);
    square.SetRaw(1, 0, 0x640000);
    square.SetRaw(0, 1, 0xC80000);
    square.SetRaw(1, 1, 0xFF0000);
    SetStretchBltMode(one.dc, HALFTONE);
    EXPECT_TRUE(StretchBlt(one.dc, 0, 0, 1, 1, square.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(one.Raw(0, 0), 0x8B0000u);  // (0 + 100 + 200 + 255) / 4 = 138.75
    one.SetRaw(0, 0, 0);
    // Maximal source sizes are clipped to the 2x2 bitmap, so the result is the same 0x8B.
    EXPECT_TRUE(StretchBlt(one.dc, 0, 0, 1, 1, square.dc, 0, 0, INT32_MAX, INT32_MAX, SRCCOPY));
    EXPECT_EQ(one.Raw(0, 0), 0x8B0000u) << "a source rectangle past the bitmap averages what exists";

    Canvas pair(2, 1), row(4, 1);
    pair.SetRaw(0, 0, 0x0000AA);
    pair.SetRaw(1, 0, 0x0000BB);
    row.Fill(0x00777777);
    SetStretchBltMode(row.dc, HALFTONE);
    // The destination starts at x -1 and each of the 2 source pixels covers 2 columns; clipping
    // drops the first column but keeps the mapping, so canvas x 0 takes pixel a, x 1 and 2 take b,
    // and x 3 is untouched.
    EXPECT_TRUE(StretchBlt(row.dc, -1, 0, 4, 1, pair.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(row.Map({{'a', 0x0000AA}, {'b', 0x0000BB}, {'.', 0x00777777}}),
              (std::vector<std::string>{"abb."}));
}

TEST(Gdi, IconsDoNotExist) {
    Canvas canvas(2, 2);
    int marker = 0;
    // The address of a local int is passed as the icon, and both calls must return false.
    EXPECT_FALSE(DrawIconEx(canvas.dc, 0, 0, &marker, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_FALSE(DestroyIcon(&marker));
}

// Two canvases and a pen are created, drawn with through lines, rectangles and both kinds of copy,
// and released when the scope ends; the live object count must then equal its earlier value.
TEST(Gdi, DrawingLeavesNoObjectBehind) {
    int before = LiveGdiObjectCount();
    {
        Canvas canvas(4, 4), other(4, 4);
        PenIn pen(canvas.dc, PS_SOLID, 0x123456);
        MoveToEx(canvas.dc, 0, 0, nullptr);
        LineTo(canvas.dc, 3, 3);
        Rectangle(canvas.dc, 0, 0, 4, 4);
        BitBlt(other.dc, 0, 0, 4, 4, canvas.dc, 0, 0, SRCCOPY);
        StretchBlt(other.dc, 0, 0, 2, 2, canvas.dc, 0, 0, 4, 4, SRCCOPY);
    }
    EXPECT_EQ(LiveGdiObjectCount(), before);
}
