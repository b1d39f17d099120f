/*
 * Turns encoded picture data into source pixels for a sprite. Data with a BMP signature is read in
 * place where possible; it is copied into a temporary MainHeap block only when it must be expanded
 * to 24 bits or run-length decoded. Every other format goes through the image decoder into a
 * block. Failures go through platform::Fail and give an empty picture. The caller gives any block
 * back with FreeSpritePicture.
 */
#include "video/sprite_picture.h"

#include "platform/core/error.h"
#include "runtime/runtime_heaps.h"
#include "video/bmp_expand.h"
#include "video/bmp_header.h"
#include "video/image_decoder.h"
#include "video/screen.h"

namespace {

// Flags are compared for equality, so 2 combined with any other bit still expands.
constexpr std::int32_t kMemorySpriteFlags = 2;

// A temporary block has room for one row more than the picture.
std::uint8_t* TakeBlock(std::size_t stride, std::int32_t height, bool zeroFill) {
    return static_cast<std::uint8_t*>(
        HeapAlloc(MainHeap, stride * (static_cast<std::size_t>(height) + 1), zeroFill));
}

// Points into the caller's data without copying, so that data must outlive the picture.
SpritePicture InPlace(const BmpView& bmp) {
    SpritePicture picture;
    picture.width = bmp.width;
    picture.height = bmp.height;
    picture.bitsPerPixel = bmp.bitsPerPixel;
    picture.pixels = bmp.pixels;
    picture.stride = static_cast<std::int32_t>(bmp.stride);
    picture.bottomUp = !bmp.topDown;
    return picture;
}

SpritePicture ReadBmp(const void* address, std::size_t length, std::int32_t flags) {
    BmpView bmp;
    if (!ReadBmpHeader(address, length, bmp)) return {};
    SpritePicture picture = InPlace(bmp);
    // For example, a 4-bit BMP on a 32-bit screen becomes a 24-bit block. An uncompressed 8-bit
    // BMP on an 8-bit screen is read in place as indices.
    bool expand = bmp.bitsPerPixel <= 8 && ScreenDepth != 8 && flags != kMemorySpriteFlags;
    if (!expand && !bmp.runLength) return picture;

    // Run-length data may leave pixels undefined; they come out as colour 0.
    std::size_t stride =
        expand ? ExpansionStride(bmp.width) : (static_cast<std::size_t>(bmp.width) + 3) & ~std::size_t{3};
    std::uint8_t* block = TakeBlock(stride, bmp.height, bmp.runLength);
    if (!block) return platform::Fail("PICTURE: out of memory");
    if (expand) {
        ExpandBitmap(bmp, block, stride);
        picture.bitsPerPixel = 24;
    } else {
        UnpackRunLengthIndices(bmp, block, stride);
    }
    picture.pixels = block;
    picture.stride = static_cast<std::int32_t>(stride);
    picture.temporary = block;
    return picture;
}

// An answer of 2 means 32-bit pixels with alpha in unpadded rows; any other nonzero answer means
// padded 24-bit rows. Each early exit after OpenImage abandons the decoder.
SpritePicture ReadDecoded(const void* address, std::size_t length) {
    std::int32_t answer = OpenImage(length, address);
    if (!answer) return {};
    std::uint32_t width = DecodedImageWidth();
    std::uint32_t height = DecodedImageHeight();
    if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
        AbandonImage();
        return platform::Fail("PICTURE: picture too large");
    }
    SpritePicture picture;
    picture.width = static_cast<std::int32_t>(width);
    picture.height = static_cast<std::int32_t>(height);
    picture.bitsPerPixel = answer == 2 ? 32 : 24;
    std::size_t stride = answer == 2 ? static_cast<std::size_t>(width) * 4 : ExpansionStride(picture.width);
    std::uint8_t* block = TakeBlock(stride, picture.height, false);
    if (!block) {
        AbandonImage();
        return platform::Fail("PICTURE: out of memory");
    }
    if (!DecodeImage(block, static_cast<std::int32_t>(stride), 0)) {
        HeapFree(MainHeap, block);
        return {};
    }
    picture.pixels = block;
    picture.stride = static_cast<std::int32_t>(stride);
    picture.temporary = block;
    return picture;
}

}  // namespace

SpritePicture ReadSpritePicture(const void* address, std::size_t length, std::int32_t flags) {
    // Checked before the signature test reads any byte.
    if (!address) return platform::Fail("PICTURE: no data");
    if (HasBmpSignature(address, length)) return ReadBmp(address, length, flags);
    return ReadDecoded(address, length);
}

SpritePicture ReadSpritePicture(const void* address, std::int32_t flags) {
    return ReadSpritePicture(address, kUnknownImageLength, flags);
}

// The emptied picture tests false afterwards.
void FreeSpritePicture(SpritePicture& picture) {
    HeapFree(MainHeap, picture.temporary);
    picture = SpritePicture{};
}
