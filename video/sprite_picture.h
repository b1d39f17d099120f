#pragma once
// Reading an encoded picture (BMP here, anything else through the image decoders) into a block
// of source pixels for a sprite. Rows are padded to 4 bytes except 32-bit ones; a 24-bit pixel
// is blue, green, red, a 32-bit one blue, green, red, alpha, a 16-bit one 5-5-5 with blue in
// the low bits, an 8-bit one a palette index.
#include <cstddef>
#include <cstdint>

struct SpritePicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerPixel = 0;
    const std::uint8_t* pixels = nullptr;  // first stored row
    std::int32_t stride = 0;               // bytes from one stored row to the next
    bool bottomUp = false;                 // the first stored row is the picture's bottom row
    void* temporary = nullptr;             // MainHeap block holding the pixels, or null when read in place

    explicit operator bool() const { return pixels != nullptr; }
};

// Reads at most length bytes at address. A BMP of 8 bits or fewer per pixel is expanded to 24
// bits unless ScreenDepth is 8 or flags is 2 (then 8-bit pictures stay indices). A failure gives
// an empty picture (false) with the last error set, and holds no block.
SpritePicture ReadSpritePicture(const void* address, std::size_t length, std::int32_t flags);
// For data of unknown length: reads at most kUnknownImageLength bytes.
SpritePicture ReadSpritePicture(const void* address, std::int32_t flags);

// Gives the temporary block back to MainHeap and empties the picture.
void FreeSpritePicture(SpritePicture& picture);
