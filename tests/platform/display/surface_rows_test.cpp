// The keyed row copy of surface blits, four 32-bit pixels at a time, against the plain loop
// it must match, on seeded random rows: widths past and within a vector, misaligned starts,
// pixel sizes and formats, single keys and key ranges, and keyed pixels whose unused bits differ.
#include "platform/display/surface_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/display/pixel_format.h"

using namespace platform;

namespace {

using Random = std::mt19937;

std::int32_t Uniform(Random& random, std::int32_t low, std::int32_t high) {
    return std::uniform_int_distribution<std::int32_t>(low, high)(random);
}
bool Chance(Random& random, double p) { return std::bernoulli_distribution(p)(random); }

}  // namespace

TEST(SurfaceRows, KeyedRowCopiesMatchThePixelLoop) {
    struct Format {
        const char* name;
        PixelFormat format;
    };
    const Format formats[] = {
        {"32-bit blue first", RgbFormat(32, 0xFF0000, 0xFF00, 0xFF)},
        {"32-bit red first", RgbFormat(32, 0xFF, 0xFF00, 0xFF0000)},
        {"32-bit with alpha", ArgbFormat()},
        {"24-bit", RgbFormat(24, 0xFF0000, 0xFF00, 0xFF)},
        {"5-6-5", RgbFormat(16, 0xF800, 0x07E0, 0x001F)},
        {"8-bit palette", IndexedFormat()},
    };
    Random random(20250105);
    for (int i = 0; i < 20000; ++i) {
        const Format& f = formats[Chance(random, 0.6) ? Uniform(random, 0, 2) : Uniform(random, 0, 5)];
        const std::uint32_t bpp = BytesPerPixel(f.format), mask = SignificantBits(f.format);
        const std::int32_t width = Chance(random, 0.2) ? Uniform(random, 0, 4) : Uniform(random, 5, 70);
        const std::uint32_t key = std::uint32_t(random()) & mask;
        const std::uint32_t span = Chance(random, 0.75) ? 0 : std::uint32_t(Uniform(random, 1, 0x20202));
        // Rows start anywhere in a buffer, so that no vector load may assume alignment.
        const std::size_t toStart = std::size_t(Uniform(random, 0, 15));
        const std::size_t fromStart = std::size_t(Uniform(random, 0, 15));
        std::vector<std::uint8_t> source(fromStart + std::size_t(width) * bpp + 16);
        std::vector<std::uint8_t> fast(toStart + std::size_t(width) * bpp + 16);
        for (auto& b : fast) b = static_cast<std::uint8_t>(random());
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint32_t value = random();
            if (Chance(random, 0.4)) value = (key + std::uint32_t(random()) % (span + 1)) | (value & ~mask);
            WritePixel(source.data() + fromStart + std::size_t(x) * bpp, bpp, value);
        }
        std::vector<std::uint8_t> plain = fast;
        CopyKeyedRow(fast.data() + toStart, source.data() + fromStart, width, bpp, mask, key, span);
        CopyKeyedRowByPixel(plain.data() + toStart, source.data() + fromStart, width, bpp, mask, key, span);
        if (fast != plain) {
            ADD_FAILURE() << "case " << i << ", " << f.name << ", width " << width << ", key " << std::hex
                          << key << " span " << span << std::dec << ", offsets " << toStart << "/"
                          << fromStart;
            return;
        }
    }
}
