/*
 * Converts colours between a packed layout with red in the low byte, green next and blue above,
 * and the channel masks a PixelFormat describes. It also builds the indexed, RGB and 32-bit ARGB
 * formats, and reads and writes little-endian pixels. Each mask is handled on its own: its set-bit
 * count gives the channel width and its trailing zeros give the position.
 */
#include "platform/pixel_format.h"

#include <bit>

namespace platform {

namespace {

// Keeps the top `bits` bits of the 8-bit value and moves them under the mask, so 255 into a 5-bit
// mask at bits 11 to 15 gives 31 << 11. This path is for masks of up to 8 bits.
std::uint32_t PackChannel(std::uint32_t value8, std::uint32_t mask) {
    if (!mask) return 0;
    int bits = std::popcount(mask);
    int shift = std::countr_zero(mask);
    return ((value8 >> (8 - bits)) << shift) & mask;
}

// Widens a channel to 8 bits by repeating its bits and keeping the top eight. For a 5-bit value of
// 31, two copies make 1023 in 10 bits, the shift (5 − 8 % 5) % 5 = 2 drops the low bits, and the
// result is 255. A 4-bit value repeats exactly twice, so the shift is 0.
std::uint32_t UnpackChannel(std::uint32_t pixel, std::uint32_t mask) {
    if (!mask) return 0;
    int bits = std::popcount(mask);
    std::uint32_t value = (pixel & mask) >> std::countr_zero(mask);
    if (bits >= 8) return value >> (bits - 8);
    std::uint32_t widened = 0;
    for (int filled = 0; filled < 8; filled += bits) widened = (widened << bits) | value;  // repeat the bits
    return (widened >> ((bits - 8 % bits) % bits)) & 255;
}

}  // namespace

// The palette-indexed format has 8 bits per pixel and no channel masks.
PixelFormat IndexedFormat() { return {32, DDPF_PALETTEINDEXED8 | DDPF_RGB, 8, 0, 0, 0, 0}; }

PixelFormat RgbFormat(std::uint32_t bitsPerPixel, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return {32, DDPF_RGB, bitsPerPixel, red, green, blue, 0};
}

PixelFormat ArgbFormat() {
    // Alpha is in the top byte, then red, green and blue, so blue sits in the low byte, the
    // reverse of the order PackColour reads.
    return {32, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
}

std::uint32_t PackColour(const PixelFormat& format, std::uint32_t colour) {
    return PackChannel(colour & 255, format.redMask) | PackChannel((colour >> 8) & 255, format.greenMask) |
           PackChannel((colour >> 16) & 255, format.blueMask);
}

std::uint32_t UnpackPixel(const PixelFormat& format, std::uint32_t pixel) {
    return UnpackChannel(pixel, format.redMask) | UnpackChannel(pixel, format.greenMask) << 8 |
           UnpackChannel(pixel, format.blueMask) << 16;
}

std::uint32_t SignificantBits(const PixelFormat& format) {
    // Palette formats compare only the low byte, the index.
    if (format.flags & DDPF_PALETTEINDEXED8) return 0xFF;
    return format.redMask | format.greenMask | format.blueMask | format.alphaMask;
}

std::uint32_t ReadPixel(const std::uint8_t* p, std::uint32_t bytesPerPixel) {
    switch (bytesPerPixel) {
        case 1: return p[0];
        case 2: return p[0] | p[1] << 8;
        case 3: return p[0] | p[1] << 8 | p[2] << 16;
        // Any width other than 1 to 3 bytes reads four bytes.
        default: return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
}

void WritePixel(std::uint8_t* p, std::uint32_t bytesPerPixel, std::uint32_t value) {
    // Only the low bytesPerPixel bytes of value are stored, least significant first.
    for (std::uint32_t k = 0; k < bytesPerPixel; ++k) p[k] = static_cast<std::uint8_t>(value >> (8 * k));
}

}  // namespace platform
