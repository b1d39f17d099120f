/*
 * Expands a BmpView checked by ReadBmpHeader into caller-owned blocks. ExpandBitmap loads the
 * colour table into a 256-entry palette. It then passes run-length data to DecodeRunLength with a
 * writer that stores palette colours, or expands each stored row with the routine for its depth.
 * UnpackRunLengthIndices uses the same decoder with a writer that stores the raw index. Depths
 * other than 1, 4 and 8 return before any row is written.
 */
#include "video/bmp_expand.h"

#include <cstring>

namespace {

using Palette = std::uint8_t[256][3];

void LoadPalette(const BmpView& bitmap, Palette& palette) {
    // Zeroing first leaves every index at or past bitmap.colours black. ReadBmpHeader caps colours
    // at 256, so the copies stay inside the array.
    std::memset(palette, 0, sizeof palette);
    // Table entries are four bytes (blue, green, red, reserved), and only the first three are
    // kept, in the same order the output uses.
    for (std::uint32_t i = 0; i < bitmap.colours; ++i) std::memcpy(palette[i], bitmap.colourTable + i * 4, 3);
}

void PutColour(std::uint8_t* pixel, const std::uint8_t* colour) {
    pixel[0] = colour[0];
    pixel[1] = colour[1];
    pixel[2] = colour[2];
}

void ExpandRow1(const std::uint8_t* source, std::uint8_t* row, std::int32_t width) {
    for (std::int32_t x = 0; x < width; ++x, row += 3) {
        // Bits are read most significant first: pixel x = 10 is in byte 1, at bit 7 - 2 = 5.
        std::uint8_t level = (source[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
        row[0] = row[1] = row[2] = level;
    }
}

void ExpandRow4(const std::uint8_t* source, std::uint8_t* row, std::int32_t width, const Palette& palette) {
    for (std::int32_t x = 0; x < width; ++x, row += 3) {
        std::uint8_t pair = source[x >> 1];
        // The high nibble is the left pixel: x = 3 reads byte 1 and, being odd, takes its low
        // nibble.
        PutColour(row, palette[x & 1 ? pair & 0x0F : pair >> 4]);
    }
}

void ExpandRow8(const std::uint8_t* source, std::uint8_t* row, std::int32_t width, const Palette& palette) {
    for (std::int32_t x = 0; x < width; ++x, row += 3) PutColour(row, palette[source[x]]);
}

// The standard 8-bit scheme: runs, absolute runs, end of line, end of picture and deltas.
// put(row, x, index) is called only for pixels inside the picture; data that ends early ends it.
template <class Put>
void DecodeRunLength(const BmpView& bitmap, std::uint8_t* block, std::size_t stride, Put put) {
    const std::uint8_t* p = bitmap.pixels;
    const std::uint8_t* end = p + bitmap.pixelBytes;
    // write drops any pixel at x >= width but still advances x. Runs that spill past the right
    // edge are clipped rather than wrapped onto the next row.
    std::int64_t x = 0;
    std::int64_t y = 0;
    auto write = [&](std::uint8_t index) {
        if (x < bitmap.width)
            put(block + static_cast<std::size_t>(y) * stride, static_cast<std::int32_t>(x), index);
        ++x;
    };
    // Each step reads a count byte and a code byte. Testing y against height here means a delta or
    // end of line that moves past the last row ends decoding.
    while (end - p >= 2 && y < bitmap.height) {
        std::uint8_t count = *p++;
        std::uint8_t code = *p++;
        if (count) {
            for (int i = 0; i < count; ++i) write(code);
        } else if (code == 0) {
            x = 0;
            ++y;
        } else if (code == 1) {
            break;
        } else if (code == 2) {
            if (end - p < 2) break;
            x += p[0];
            y += p[1];
            p += 2;
        } else {
            // An absolute run needs all of its code bytes present; a run that is cut short stops
            // decoding rather than reading past end.
            if (end - p < code) break;
            for (int i = 0; i < code; ++i) write(p[i]);
            p += code;
            if ((code & 1) && p < end) ++p;  // absolute runs keep 16-bit alignment
        }
    }
}

}  // namespace

void ExpandBitmap(const BmpView& bitmap, std::uint8_t* block, std::size_t stride) {
    Palette palette;
    LoadPalette(bitmap, palette);
    if (bitmap.runLength) {
        DecodeRunLength(bitmap, block, stride,
                        [&palette](std::uint8_t* row, std::int32_t x, std::uint8_t index) {
                            PutColour(row + static_cast<std::size_t>(x) * 3, palette[index]);
                        });
        return;
    }
    for (std::int32_t r = 0; r < bitmap.height; ++r) {
        const std::uint8_t* source = bitmap.pixels + static_cast<std::size_t>(r) * bitmap.stride;
        std::uint8_t* row = block + static_cast<std::size_t>(r) * stride;
        switch (bitmap.bitsPerPixel) {
            case 1:
                ExpandRow1(source, row, bitmap.width);
                break;
            case 4:
                ExpandRow4(source, row, bitmap.width, palette);
                break;
            case 8:
                ExpandRow8(source, row, bitmap.width, palette);
                break;
            default:
                return;
        }
    }
}

void UnpackRunLengthIndices(const BmpView& bitmap, std::uint8_t* block, std::size_t stride) {
    if (!bitmap.runLength) return;
    DecodeRunLength(bitmap, block, stride,
                    [](std::uint8_t* row, std::int32_t x, std::uint8_t index) { row[x] = index; });
}
