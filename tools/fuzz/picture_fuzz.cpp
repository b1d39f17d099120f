// Reads arbitrary bytes as a sprite picture (a BMP, or a PNG through the decoder list) and converts
// what comes out onto a 32-bit, a 5-6-5 and an 8-bit screen.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/runtime_heaps.h"
#include "video/png_decoder.h"
#include "video/screen.h"
#include "video/sprite_picture.h"
#include "video/sprite_pixel_copy.h"

namespace {

// Converting pictures larger than this only slows the search; they were read all the same.
constexpr std::int64_t kMaxCopiedPixels = std::int64_t{1} << 22;

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// Mutations nearly always break a PNG chunk's CRC, and libpng then stops at once. Putting the
// CRCs right lets the search reach the chunk contents and the rows.
std::vector<std::uint8_t> WithChunkCrcsMended(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> png(data, data + size);
    std::size_t at = 8;
    while (at + 12 <= size) {
        std::uint32_t length = BigEndian32(&png[at]);
        if (length > size - at - 12) break;
        std::uint32_t crc = Crc32(&png[at + 4], length + 4);
        for (int i = 0; i < 4; ++i) png[at + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
    return png;
}

bool Start() {
    StartRuntimeHeaps();
    UsePNGImageDecoder();
    return true;
}

void Convert(const SpritePicture& picture, std::int32_t depth, std::int32_t format) {
    ScreenDepth = depth;
    ScreenPixelFormat = format;
    std::int32_t pitch = picture.width * (depth / 8);
    std::vector<std::uint8_t> surface(static_cast<std::size_t>(pitch) *
                                      static_cast<std::size_t>(picture.height));
    CopySpritePixels(picture, surface.data(), pitch, 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool started = Start();
    (void)started;
    std::vector<std::uint8_t> mended;
    if (size >= 8 && data[0] == 0x89 && data[1] == 'P') {
        mended = WithChunkCrcsMended(data, size);
        data = mended.data();
    }
    ScreenDepth = 32;
    ScreenPixelFormat = kFormatBGRX32;
    SpritePicture picture = ReadSpritePicture(data, size, 0);
    if (picture && std::int64_t{picture.width} * picture.height <= kMaxCopiedPixels) {
        Convert(picture, 32, kFormatBGRX32);
        Convert(picture, 16, kFormat565);
    }
    FreeSpritePicture(picture);
    // Palette BMPs kept as indices for an 8-bit screen (run-length data is unpacked).
    ScreenDepth = 8;
    picture = ReadSpritePicture(data, size, 2);
    if (picture && std::int64_t{picture.width} * picture.height <= kMaxCopiedPixels)
        Convert(picture, 8, kFormatPalette8);
    FreeSpritePicture(picture);
    if (HeapLiveBlocks(MainHeap) != 0) __builtin_trap();  // a temporary block was lost
    if (PNGDecoderHoldsPicture()) __builtin_trap();       // libpng state left open
    return 0;
}
