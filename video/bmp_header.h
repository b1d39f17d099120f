#pragma once
// The header of BMP data ("BM"), checked against the data's length before any pixel is read.
#include <cstddef>
#include <cstdint>

constexpr std::int32_t kMaxPictureSide = 16384;  // no surface is wider or taller

struct BmpView {
    std::int32_t width;               // > 0
    std::int32_t height;              // rows, > 0
    bool topDown;                     // first stored row is the top row (negative height in the file)
    std::int32_t bitsPerPixel;        // 1, 4, 8, 16, 24 or 32
    bool runLength;                   // 8-bit run-length data (bottom-up only)
    const std::uint8_t* pixels;       // first byte of the pixel data
    std::size_t pixelBytes;           // bytes from pixels to the end of the data
    std::size_t stride;               // bytes of one stored row, padded to 4
    const std::uint8_t* colourTable;  // blue, green, red, reserved entries
    std::uint32_t colours;            // entries present before the pixel data (at most 256)
};

bool HasBmpSignature(const void* data, std::size_t length);

// Fills view from the length bytes at data. False (with the last error set) for data that is
// damaged, cut short, or in a variant this reader does not interpret: 12- and 16-byte OS/2 and
// unknown header sizes, depths other than those above, bit-field and 4-bit run-length compression.
bool ReadBmpHeader(const void* data, std::size_t length, BmpView& view);
