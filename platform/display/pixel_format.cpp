/*
 * Builds the pixel formats that surfaces use and converts between 0x00BBGGRR colours and pixel
 * values, one channel mask at a time. Packing keeps each channel's top bits, and unpacking widens
 * them back to 8 bits by repeating them. UnpackPixel takes a byte-swap shortcut for the common
 * 8-bit layout and otherwise uses the per-channel loop.
 */
#include "platform/display/pixel_format.h"

#include <bit>

namespace platform {

namespace {

// Masks are contiguous, so a channel's width is the bit width of its shifted mask (which,
// unlike a population count, needs no library call on a baseline x86-64 build).
int ChannelBits(std::uint32_t mask, int shift) { return std::bit_width(mask >> shift); }

std::uint32_t PackChannel(std::uint32_t value8, std::uint32_t mask) {
    if (!mask) return 0;
    int shift = std::countr_zero(mask);
    int bits = ChannelBits(mask, shift);
    // Keeps the top bits of the 8-bit value: for the 5-bit mask 0xF800, shift is 11 and bits is 5,
    // so 0xFF becomes 0x1F << 11 = 0xF800.
    return ((value8 >> (8 - bits)) << shift) & mask;
}

std::uint32_t UnpackChannel(std::uint32_t pixel, std::uint32_t mask) {
    if (!mask) return 0;
    int shift = std::countr_zero(mask);
    int bits = ChannelBits(mask, shift);
    std::uint32_t value = (pixel & mask) >> shift;
    if (bits >= 8) return value >> (bits - 8);
    // Below 8 bits the value is repeated until it covers 8, then the extra low bits are dropped: 5
    // bits 0b10000 repeat to 0b1000010000, and shifting right by (5 - 3) % 5 = 2 gives 0b10000100
    // = 132.
    std::uint32_t widened = 0;
    for (int filled = 0; filled < 8; filled += bits) widened = (widened << bits) | value;  // repeat the bits
    return (widened >> ((bits - 8 % bits) % bits)) & 255;
}

}  // namespace

// With no masks, PackColour gives 0 and UnpackPixel gives 0 for this format.
PixelFormat IndexedFormat() { return {32, DDPF_PALETTEINDEXED8 | DDPF_RGB, 8, 0, 0, 0, 0}; }

PixelFormat RgbFormat(std::uint32_t bitsPerPixel, std::uint32_t red, std::uint32_t green,
                      std::uint32_t blue) {
    return {32, DDPF_RGB, bitsPerPixel, red, green, blue, 0};
}

PixelFormat ArgbFormat() {
    return {32, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
}

std::uint32_t PackColour(const PixelFormat& format, std::uint32_t colour) {
    return PackChannel(colour & 255, format.redMask) | PackChannel((colour >> 8) & 255, format.greenMask) |
           PackChannel((colour >> 16) & 255, format.blueMask);
}

std::uint32_t UnpackPixel(const PixelFormat& format, std::uint32_t pixel) {
    if (format.redMask == 0xFF0000 && format.greenMask == 0xFF00 &&
        format.blueMask == 0xFF) {  // the usual case
        // Swaps the red and blue bytes; the top byte, alpha or unused, is dropped.
        return ((pixel >> 16) & 255) | (pixel & 0xFF00) | ((pixel & 255) << 16);
    }
    return UnpackPixelByChannel(format, pixel);
}

std::uint32_t UnpackPixelByChannel(const PixelFormat& format, std::uint32_t pixel) {
    return UnpackChannel(pixel, format.redMask) | UnpackChannel(pixel, format.greenMask) << 8 |
           UnpackChannel(pixel, format.blueMask) << 16;
}

std::uint32_t SignificantBits(const PixelFormat& format) {
    if (format.flags & DDPF_PALETTEINDEXED8) return 0xFF;
    return format.redMask | format.greenMask | format.blueMask | format.alphaMask;
}

}  // namespace platform
