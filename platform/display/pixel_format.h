#pragma once
// Pixel layouts of surfaces and the conversions every software path shares. Colours are
// 0x00BBGGRR (red in the low byte); a 32-bit pixel's unused byte is always written as 0.
#include <cstdint>

namespace platform {

constexpr std::uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr std::uint32_t DDPF_PALETTEINDEXED8 = 0x20;
constexpr std::uint32_t DDPF_RGB = 0x40;

struct PixelFormat {
    std::uint32_t size;  // 32
    std::uint32_t flags;
    std::uint32_t bitsPerPixel;
    std::uint32_t redMask;
    std::uint32_t greenMask;
    std::uint32_t blueMask;
    std::uint32_t alphaMask;
};

PixelFormat IndexedFormat();
PixelFormat RgbFormat(std::uint32_t bitsPerPixel, std::uint32_t red, std::uint32_t green, std::uint32_t blue);
PixelFormat ArgbFormat();  // 32-bit, alpha 0xFF000000, red 0x00FF0000, green 0x0000FF00, blue 0x000000FF

inline std::uint32_t BytesPerPixel(const PixelFormat& format) { return (format.bitsPerPixel + 7) / 8; }
inline bool operator==(const PixelFormat& a, const PixelFormat& b) {
    return a.flags == b.flags && a.bitsPerPixel == b.bitsPerPixel && a.redMask == b.redMask &&
           a.greenMask == b.greenMask && a.blueMask == b.blueMask && a.alphaMask == b.alphaMask;
}

// Pixel value of a colour in an RGB format (each channel's top bits kept); 0 for palettes.
std::uint32_t PackColour(const PixelFormat& format, std::uint32_t colour);
// Colour of a pixel value: each channel widened back to 8 bits by repeating its top bits.
std::uint32_t UnpackPixel(const PixelFormat& format, std::uint32_t pixel);
// The same, channel by channel for every format: the plain loop the shortcut for 8-bit blue,
// green, red channels must match.
std::uint32_t UnpackPixelByChannel(const PixelFormat& format, std::uint32_t pixel);
// The mask of a pixel value's meaningful bits (colour and alpha; never the unused byte).
std::uint32_t SignificantBits(const PixelFormat& format);

// Little-endian pixel access of 1 to 4 bytes; inline because every software path uses them per pixel.
inline std::uint32_t ReadPixel(const std::uint8_t* p, std::uint32_t bytesPerPixel) {
    switch (bytesPerPixel) {
        case 1:
            return p[0];
        case 2:
            return std::uint32_t(p[0] | p[1] << 8);
        case 3:
            return std::uint32_t(p[0] | p[1] << 8 | p[2] << 16);
        default:
            return p[0] | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    }
}

inline void WritePixel(std::uint8_t* p, std::uint32_t bytesPerPixel, std::uint32_t value) {
    for (std::uint32_t k = 0; k < bytesPerPixel; ++k) p[k] = static_cast<std::uint8_t>(value >> (8 * k));
}

}  // namespace platform
