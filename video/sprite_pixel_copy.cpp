/*
 * Converts a SpritePicture row by row into a destination laid out in the screen's pixel format.
 * ConverterFor picks one row function from the source depth, ScreenDepth and ScreenPixelFormat.
 * CopySpritePixels then feeds it each source row, writing rows top-down even when the source is
 * stored bottom-up. A source depth the screen cannot take, such as 24 bits on an 8-bit screen,
 * fails through platform::Fail.
 */
#include "video/sprite_pixel_copy.h"

#include <cstddef>
#include <cstring>

#include "platform/core/error.h"
#include "video/screen.h"

namespace {

using RowConverter = void (*)(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width);

// Writes the value low byte first, byte by byte, so no alignment is needed.
void Put16(std::uint8_t* pixel, unsigned value) {
    pixel[0] = static_cast<std::uint8_t>(value);
    pixel[1] = static_cast<std::uint8_t>(value >> 8);
}

unsigned Get16(const std::uint8_t* pixel) { return pixel[0] | pixel[1] << 8; }

template <std::size_t Bytes>
void CopyRow(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width) {
    std::memcpy(destination, source, static_cast<std::size_t>(width) * Bytes);
}

// 5-5-5 source, 5-6-5 screen: green's fifth bit moves up, its lowest bit stays 0.
void Row555To565(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width) {
    for (std::int32_t x = 0; x < width; ++x, source += 2, destination += 2) {
        unsigned v = Get16(source);
        Put16(destination, ((v >> 10 & 31) << 11) + ((v >> 5 & 31) << 6) + (v & 31));
    }
}

template <std::size_t DestinationBytes>
void Row555ToBgr(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width) {
    for (std::int32_t x = 0; x < width; ++x, source += 2, destination += DestinationBytes) {
        unsigned v = Get16(source);
        destination[0] = static_cast<std::uint8_t>((v & 31) << 3);
        destination[1] = static_cast<std::uint8_t>((v >> 5 & 31) << 3);
        destination[2] = static_cast<std::uint8_t>((v >> 10 & 31) << 3);
        if constexpr (DestinationBytes == 4) destination[3] = 0;
    }
}

template <std::size_t SourceBytes>
void RowBgrTo555(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width) {
    for (std::int32_t x = 0; x < width; ++x, source += SourceBytes, destination += 2)
        Put16(destination, ((source[2] >> 3) << 10) + ((source[1] >> 3) << 5) + (source[0] >> 3));
}

template <std::size_t SourceBytes>
void RowBgrTo565(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width) {
    for (std::int32_t x = 0; x < width; ++x, source += SourceBytes, destination += 2)
        Put16(destination, ((source[2] >> 3) << 11) + ((source[1] >> 2) << 5) + (source[0] >> 3));
}

// The alpha byte is dropped.
void Row32To24(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width) {
    for (std::int32_t x = 0; x < width; ++x, source += 4, destination += 3)
        std::memcpy(destination, source, 3);
}

template <std::size_t SourceBytes>
void RowBgrToBgrx(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width) {
    for (std::int32_t x = 0; x < width; ++x, source += SourceBytes, destination += 4) {
        destination[0] = source[0];
        destination[1] = source[1];
        destination[2] = source[2];
        destination[3] = 0;
    }
}

RowConverter ConverterFor16(std::int32_t bits) {
    // A 15-bit screen has 5-5-5 pixels whatever code its detection left.
    bool is565 = ScreenDepth == 16 && ScreenPixelFormat == kFormat565;
    switch (bits) {
        case 16:
            return is565 ? Row555To565 : CopyRow<2>;
        case 24:
            return is565 ? RowBgrTo565<3> : RowBgrTo555<3>;
        case 32:
            return is565 ? RowBgrTo565<4> : RowBgrTo555<4>;
        default:
            return nullptr;
    }
}

// An 8-bit screen takes only 8-bit indices. A screen depth other than 8, 15, 16, 24 or 32 gets no
// converter.
RowConverter ConverterFor(std::int32_t bits, bool keepAlpha) {
    switch (ScreenDepth) {
        case 8:
            return bits == 8 ? CopyRow<1> : nullptr;
        case 15:
        case 16:
            return ConverterFor16(bits);
        case 24:
            return bits == 16 ? Row555ToBgr<3> : bits == 24 ? CopyRow<3> : bits == 32 ? Row32To24 : nullptr;
        case 32:
            if (bits == 16) return Row555ToBgr<4>;
            if (bits == 24) return RowBgrToBgrx<3>;
            if (bits == 32) return keepAlpha ? CopyRow<4> : RowBgrToBgrx<4>;
            return nullptr;
        default:
            return nullptr;
    }
}

}  // namespace

std::int32_t CopySpritePixels(const SpritePicture& source, void* destination, std::int32_t pitch,
                              std::int32_t flags) {
    // Alpha is kept only when the flag is set and the source really has 32 bits per pixel.
    bool keepAlpha = (flags & kKeepAlphaFlag) && source.bitsPerPixel == 32;
    RowConverter convert = ConverterFor(source.bitsPerPixel, keepAlpha);
    // A null source or destination fails with the same message as a missing converter.
    if (!convert || !source.pixels || !destination)
        return platform::Fail("PICTURE: no conversion for this screen");
    auto* row = static_cast<std::uint8_t*>(destination);
    // Using ptrdiff_t keeps pitch times row count from wrapping in 32 bits. With a bottom-up
    // source of height 3 and pitch 100, writing starts at byte 200 and steps back by 100.
    std::ptrdiff_t step = pitch;
    if (source.bottomUp) {
        row += step * (source.height - 1);
        step = -step;
    }
    const std::uint8_t* from = source.pixels;
    // The source always advances forward by its own stride; only the destination direction flips.
    for (std::int32_t y = 0; y < source.height; ++y, from += source.stride, row += step)
        convert(from, row, source.width);
    return 1;
}
