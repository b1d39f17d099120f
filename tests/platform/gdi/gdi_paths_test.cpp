// Each fast path of the 2D stand-in against the plain loop it must match, on seeded random
// sizes, positions, clips, pixel formats and mixes: span fills, block copies by whole rows,
// stretches through tap tables and horizontal lines as spans. Both sides start from the same
// bytes; every byte must come out the same.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_context.h"

using namespace platform;

namespace {

using Random = std::mt19937;
using Bytes = std::vector<std::uint8_t>;

// Inclusive at both ends: Uniform(random, 0, 6) picks any of seven entries.
std::int32_t Uniform(Random& random, std::int32_t low, std::int32_t high) {
    return std::uniform_int_distribution<std::int32_t>(low, high)(random);
}
// True with probability p.
bool Chance(Random& random, double p) { return std::bernoulli_distribution(p)(random); }

Bytes RandomBytes(Random& random, std::size_t size) {
    Bytes bytes(size);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

// The shape of a device-independent section: its size, depth, row order and colour table.
struct Layout {
    std::int32_t width, height;
    std::uint16_t bits;  // 8, 16, 24 or 32
    bool topDown;
    std::vector<std::uint32_t> table;  // 256 entries for 8 bits

    // Each row rounds up to a multiple of 4 bytes: width 5 at 24 bits gives (120 + 31) / 32 * 4 =
    // 16 bytes a row, so a 5x2 layout needs 32 bytes.
    std::size_t Size() const { return std::size_t((width * bits + 31) / 32 * 4) * std::size_t(height); }
};

Layout RandomLayout(Random& random, std::int32_t maxSide) {
    // 32 is listed twice, so two draws in five give a 32-bit layout.
    const std::uint16_t depths[] = {8, 16, 24, 32, 32};
    Layout layout{Uniform(random, 1, maxSide),
                  Uniform(random, 1, maxSide),
                  depths[Uniform(random, 0, 4)],
                  Chance(random, 0.3),
                  {}};
    // Only 8-bit layouts get a table, of 256 random colours with the top byte cleared; other
    // depths leave it empty, and Section then copies no table.
    if (layout.bits == 8) {
        for (int i = 0; i < 256; ++i) layout.table.push_back(random() & 0x00FFFFFF);
    }
    return layout;
}

std::string Describe(const Layout& l) {
    std::ostringstream text;
    text << l.width << "x" << l.height << "x" << l.bits << (l.topDown ? " top-down" : "");
    return text.str();
}

// A section of that layout holding the given bytes, selected into its own memory context.
class Section {
  public:
    Section(const Layout& layout, const Bytes& bytes) {
        BitmapInfo info{};
        // The first field, 40, is the header's size, and a negative height marks the rows as
        // top-down.
        info.header = BitmapInfoHeader{40,
                                       layout.width,
                                       layout.topDown ? -layout.height : layout.height,
                                       1,
                                       layout.bits,
                                       BI_RGB,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0};
        // Copies as many bytes as info.colours holds, taken from the layout's 256-entry table.
        if (!layout.table.empty()) std::memcpy(info.colours, layout.table.data(), sizeof info.colours);
        void* memory = nullptr;
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
        bytes_ = static_cast<std::uint8_t*>(memory);
        size_ = layout.Size();
        // EXPECT rather than ASSERT because a constructor cannot return from the test. The size
        // check compares the layout's own row arithmetic with the bytes handed in, and the copy is
        // skipped when no memory came back.
        EXPECT_NE(bytes_, nullptr);
        EXPECT_EQ(bytes.size(), size_);
        if (bytes_) std::memcpy(bytes_, bytes.data(), size_);
        // Selecting the bitmap into a fresh memory context lets blits and lines drawn through dc
        // change these bytes.
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bitmap_);
    }
    // Both handles are released so the fixture's count of live objects returns to where the test
    // began.
    ~Section() {
        DeleteDC(dc);
        DeleteObject(bitmap_);
    }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

    // A copy of the bytes, so each side's result outlives its sections, which are destroyed at the
    // end of each pass.
    Bytes Contents() const { return bytes_ ? Bytes(bytes_, bytes_ + size_) : Bytes(); }

    HDC dc = nullptr;

  private:
    HBITMAP bitmap_ = nullptr;
    std::uint8_t* bytes_ = nullptr;
    std::size_t size_ = 0;
};

// The first differing byte of two equally long runs, or -1.
std::ptrdiff_t FirstDifference(const Bytes& a, const Bytes& b) {
    // Runs of different lengths report byte 0.
    if (a.size() != b.size()) return 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return std::ptrdiff_t(i);
    }
    return -1;
}

// A coordinate near a side of length size, now and then far outside or at the ends of the range.
std::int32_t Near(Random& random, std::int32_t size) {
    // About one call in thirty gives an end of the 32-bit range, so clipping is tried at the
    // extremes.
    if (Chance(random, 0.03)) return Chance(random, 0.5) ? INT32_MIN : INT32_MAX;
    if (Chance(random, 0.05)) return Uniform(random, -100000, 100000);
    // Otherwise within half a side plus 3 past either edge: for size 10 that is -8 to 18.
    return Uniform(random, -size / 2 - 3, size + size / 2 + 3);
}

class GdiPaths : public ::testing::Test {
  protected:
    // Counts live objects before each test and requires the same count after, so a handle leaked
    // by any path fails the test.
    void SetUp() override { objects = LiveGdiObjectCount(); }
    void TearDown() override { EXPECT_EQ(LiveGdiObjectCount(), objects) << "every object was deleted"; }

    int objects = 0;
};

}  // namespace

// Fills one span of one row with FillSpan and with FillSpanByPixel, each on its own copy of the
// same random bytes, over random formats, widths, strides and row orders.
TEST_F(GdiPaths, SpanFillsMatchThePixelLoop) {
    struct Format {
        const char* name;
        PixelFormat format;
    };
    const Format formats[] = {
        {"8-bit palette", IndexedFormat()},
        {"5-5-5", RgbFormat(16, 0x7C00, 0x03E0, 0x001F)},
        {"5-6-5", RgbFormat(16, 0xF800, 0x07E0, 0x001F)},
        {"24-bit", RgbFormat(24, 0xFF0000, 0xFF00, 0xFF)},
        {"32-bit blue first", RgbFormat(32, 0xFF0000, 0xFF00, 0xFF)},
        {"32-bit red first", RgbFormat(32, 0xFF, 0xFF00, 0xFF0000)},
        {"32-bit with alpha", ArgbFormat()},
    };
    Random random(20250101);
    for (int i = 0; i < 4000; ++i) {
        const Format& f = formats[Uniform(random, 0, 6)];
        const std::uint32_t bpp = BytesPerPixel(f.format);
        const std::int32_t width = Uniform(random, 1, 70), height = Uniform(random, 1, 5);
        // Rows padded to 4 bytes and more, as sections (4) and surfaces (16) pad them.
        const std::int32_t stride = (width * std::int32_t(bpp) + 3) / 4 * 4 + 4 * Uniform(random, 0, 3);
        // In a bottom-up target the first visible row is the last one in memory.
        const bool bottomUp = Chance(random, 0.4);
        Bytes fast = RandomBytes(random, std::size_t(stride) * std::size_t(height)), plain = fast;
        // Built once for each copy, so both calls get the same layout over different memory; for
        // bottom-up rows top points at the last row and the pitch is negated, so moving down a row
        // steps backward through memory.
        auto target = [&](Bytes& memory) {
            std::uint8_t* top =
                memory.data() + (bottomUp ? std::size_t(height - 1) * std::size_t(stride) : 0);
            return PixelTarget{top, bottomUp ? -stride : stride, width, height, f.format, nullptr};
        };
        // y reaches two rows above and past the target, and left and right are drawn
        // independently, so empty, reversed and clipped spans all come up.
        const std::int32_t y = Uniform(random, -2, height + 1), left = Near(random, width),
                           right = Near(random, width);
        // The shift keeps only as many low bytes as a pixel holds: at 2 bytes it keeps the low 16
        // bits, at 4 it keeps all 32.
        const std::uint32_t pixel = std::uint32_t(random()) >> (32 - 8 * bpp);
        FillSpan(target(fast), y, left, right, pixel);
        FillSpanByPixel(target(plain), y, left, right, pixel);
        // Stops at the first mismatch, so one failure reports the case that caused it instead of
        // thousands.
        if (fast != plain) {
            ADD_FAILURE() << "case " << i << ", " << f.name << " " << width << "x" << height << " stride "
                          << stride << (bottomUp ? " bottom-up" : "") << ": row " << y << " from " << left
                          << " to " << right << " differs at byte " << FirstDifference(fast, plain);
            return;
        }
    }
}

TEST_F(GdiPaths, BlockCopiesMatchThePixelLoop) {
    Random random(20250102);
    for (int i = 0; i < 1500; ++i) {
        // Mostly one layout on both sides, where whole rows move; now and then two, or one context.
        Layout to = RandomLayout(random, 40), from = Chance(random, 0.75) ? to : RandomLayout(random, 40);
        // Half the time two 8-bit layouts share one colour table, so copies between sections are
        // tried with equal tables and with different ones.
        if (from.bits == 8 && to.bits == 8 && Chance(random, 0.5)) from.table = to.table;
        // The source is then the destination's own context, so the copied block may overlap
        // itself.
        const bool sameContext = Chance(random, 0.15);
        const Bytes toBytes = RandomBytes(random, to.Size()), fromBytes = RandomBytes(random, from.Size());
        const std::int32_t x = Near(random, to.width), y = Near(random, to.height);
        const std::int32_t sourceX = Near(random, from.width), sourceY = Near(random, from.height);
        // Sizes of -1 and 0 try empty and negative blocks.
        const std::int32_t width = Uniform(random, -1, 50), height = Uniform(random, -1, 50);
        // NOTSRCERASE mixes the destination into the result, so both paths must also read the
        // destination the same way.
        const std::uint32_t rop = Chance(random, 0.8) ? SRCCOPY : NOTSRCERASE;
        Bytes results[2];
        bool answers[2];
        for (int side = 0; side < 2; ++side) {
            // Each pass rebuilds both sections from the same bytes, so the second call starts from
            // memory the first never touched; the separate source section is built even when it
            // goes unused.
            Section destination(to, toBytes), source(from, fromBytes);
            HDC sourceDC = sameContext ? destination.dc : source.dc;
            answers[side] =
                side == 0
                    ? BitBlt(destination.dc, x, y, width, height, sourceDC, sourceX, sourceY, rop)
                    : BitBltByPixel(destination.dc, x, y, width, height, sourceDC, sourceX, sourceY, rop);
            results[side] = destination.Contents();
        }
        // The returned success flags must agree as well as every byte.
        if (answers[0] != answers[1] || results[0] != results[1]) {
            ADD_FAILURE() << "case " << i << ": " << width << "x" << height << " from (" << sourceX << ", "
                          << sourceY << ") of " << (sameContext ? "the same section" : Describe(from))
                          << " to (" << x << ", " << y << ") of " << Describe(to) << ", rop " << std::hex
                          << rop << std::dec << ": answers " << answers[0] << "/" << answers[1]
                          << ", first differing byte " << FirstDifference(results[0], results[1]);
            return;
        }
    }
}

TEST_F(GdiPaths, StretchesMatchThePerPixelFootprints) {
    // HALFTONE fills three of the six slots, so it is chosen half the time.
    const int modes[] = {BLACKONWHITE, 2 /* white on black */, COLORONCOLOR, HALFTONE, HALFTONE, HALFTONE};
    Random random(20250103);
    for (int i = 0; i < 800; ++i) {
        const Layout to = RandomLayout(random, 32), from = RandomLayout(random, 32);
        const Bytes toBytes = RandomBytes(random, to.Size()), fromBytes = RandomBytes(random, from.Size());
        const int mode = modes[Uniform(random, 0, 5)];
        // Destination origins run from 20 before to 5 past the section and source origins from 10
        // before; destination sizes may be -1 or 0, while source sizes are at least 1 by 1.
        const std::int32_t x = Uniform(random, -20, to.width + 5), y = Uniform(random, -20, to.height + 5);
        const std::int32_t width = Uniform(random, -1, 60), height = Uniform(random, -1, 60);
        const std::int32_t sourceX = Uniform(random, -10, from.width),
                           sourceY = Uniform(random, -10, from.height);
        const std::int32_t sourceWidth = Uniform(random, 1, 50), sourceHeight = Uniform(random, 1, 50);
        const std::uint32_t rop = Chance(random, 0.8) ? SRCCOPY : NOTSRCERASE;
        Bytes results[2];
        bool answers[2];
        for (int side = 0; side < 2; ++side) {
            Section destination(to, toBytes), source(from, fromBytes);
            // Set on each pass, because each pass builds a new destination context.
            SetStretchBltMode(destination.dc, mode);
            answers[side] = side == 0 ? StretchBlt(destination.dc, x, y, width, height, source.dc, sourceX,
                                                   sourceY, sourceWidth, sourceHeight, rop)
                                      : StretchBltByPixel(destination.dc, x, y, width, height, source.dc,
                                                          sourceX, sourceY, sourceWidth, sourceHeight, rop);
            results[side] = destination.Contents();
        }
        if (answers[0] != answers[1] || results[0] != results[1]) {
            ADD_FAILURE() << "case " << i << ": mode " << mode << ", " << sourceWidth << "x" << sourceHeight
                          << " from (" << sourceX << ", " << sourceY << ") of " << Describe(from) << " to "
                          << width << "x" << height << " at (" << x << ", " << y << ") of " << Describe(to)
                          << ": answers " << answers[0] << "/" << answers[1] << ", first differing byte "
                          << FirstDifference(results[0], results[1]);
            return;
        }
    }
}

// Draws with MoveToEx and then LineTo or LineToByPixel; most lines stay on one row, 15% slope to a
// second y, and 40% use a mix drawn from 1 to 16 instead of R2_COPYPEN.
TEST_F(GdiPaths, HorizontalLinesMatchTheSteppedLoop) {
    Random random(20250104);
    for (int i = 0; i < 3000; ++i) {
        const Layout layout = RandomLayout(random, 40);
        const Bytes bytes = RandomBytes(random, layout.Size());
        const std::int32_t x0 = Near(random, layout.width), x1 = Near(random, layout.width);
        const std::int32_t y0 = Uniform(random, -2, layout.height + 1);
        const std::int32_t y1 = Chance(random, 0.85) ? y0 : Near(random, layout.height);  // some lines slope
        const int mix = Chance(random, 0.6) ? R2_COPYPEN : Uniform(random, 1, 16);
        const COLORREF colour = random() & 0x00FFFFFF;
        Bytes results[2];
        for (int side = 0; side < 2; ++side) {
            Section section(layout, bytes);
            // A solid pen one pixel wide, deselected and deleted within the pass so the object
            // count stays level.
            HPEN pen = CreatePen(PS_SOLID, 1, colour);
            HGDIOBJ previous = SelectObject(section.dc, pen);
            SetROP2(section.dc, mix);
            MoveToEx(section.dc, x0, y0, nullptr);
            // Both calls must report success; the drawn bytes are compared below.
            EXPECT_TRUE(side == 0 ? LineTo(section.dc, x1, y1) : LineToByPixel(section.dc, x1, y1));
            SelectObject(section.dc, previous);
            DeleteObject(pen);
            results[side] = section.Contents();
        }
        if (results[0] != results[1]) {
            ADD_FAILURE() << "case " << i << ": (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1
                          << ") on " << Describe(layout) << ", mix " << mix << ", colour " << std::hex
                          << colour << std::dec << ": first differing byte "
                          << FirstDifference(results[0], results[1]);
            return;
        }
    }
}
