/*
 * Validates BMP bytes and fills a BmpView with the geometry and pointers that the expanders read.
 * ReadBmpHeader checks the signature, then that each field is in range and that every region it
 * points at lies inside length. Nothing is written into view until every check has passed. Each
 * rejection goes through platform::Fail with its own message.
 */
#include "video/bmp_header.h"

#include "platform/core/error.h"
#include "runtime/byte_order.h"

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kRunLength8 = 1;

// Windows information headers from version 3 on, and the 64-byte OS/2 one, share the fields read
// here. The 12-byte OS/2 header has 16-bit sizes and is not read.
bool KnownInfoHeader(std::uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124;
}

bool KnownDepth(std::int32_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

bool HasBmpSignature(const void* data, std::size_t length) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return data && length >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

bool ReadBmpHeader(const void* data, std::size_t length, BmpView& view) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (!HasBmpSignature(data, length)) return platform::Fail("BMP: not a BMP");
    // Eighteen bytes are enough to read the information header's size at offset 14. The later
    // check against tableStart covers the remaining fields, since every accepted size is at least
    // 40.
    if (length < kFileHeaderBytes + 4) return platform::Fail("BMP: header cut short");
    std::uint32_t pixelOffset = ReadLittle32(bytes + 10);
    std::uint32_t infoSize = ReadLittle32(bytes + 14);
    if (!KnownInfoHeader(infoSize)) return platform::Fail("BMP: unsupported header");
    std::size_t tableStart = kFileHeaderBytes + infoSize;
    if (length < tableStart) return platform::Fail("BMP: header cut short");

    // Signed fields; the 64-bit copies keep -2^31 and negation well defined.
    std::int64_t width = static_cast<std::int32_t>(ReadLittle32(bytes + 18));
    std::int64_t height = static_cast<std::int32_t>(ReadLittle32(bytes + 22));
    std::uint16_t planes = ReadLittle16(bytes + 26);
    std::int32_t bits = ReadLittle16(bytes + 28);
    std::uint32_t compression = ReadLittle32(bytes + 30);
    bool topDown = height < 0;
    if (topDown) height = -height;
    if (planes != 1 || width <= 0 || height == 0) return platform::Fail("BMP: damaged header");
    if (width > kMaxPictureSide || height > kMaxPictureSide) return platform::Fail("BMP: picture too large");
    if (!KnownDepth(bits)) return platform::Fail("BMP: unsupported depth");
    bool runLength = compression == kRunLength8 && bits == 8;
    if (compression != kUncompressed && !runLength) return platform::Fail("BMP: unsupported compression");
    if (runLength && topDown) return platform::Fail("BMP: damaged header");
    // pixelOffset <= length keeps pixelBytes from going negative, and pixelOffset >= tableStart
    // does the same for the table size below.
    if (pixelOffset < tableStart || pixelOffset > length) return platform::Fail("BMP: damaged header");

    // Rows are padded to 32 bits. Width 10 at 4 bits gives (40 + 31) / 32 * 4 = 8 bytes; at 24
    // bits it gives (240 + 31) / 32 * 4 = 32.
    std::uint64_t stride =
        (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bits) + 31) / 32 * 4;
    std::uint64_t pixelBytes = length - pixelOffset;
    // Run-length data has no fixed size, so only uncompressed data is checked here; the decoder
    // bounds its own reads by pixelBytes. At the largest sides the product is 65536 * 16384 =
    // 2^30, which fits.
    if (!runLength && stride * static_cast<std::uint64_t>(height) > pixelBytes)
        return platform::Fail("BMP: pixel data cut short");

    std::uint64_t tableEntries = (pixelOffset - tableStart) / 4;
    // The table is clipped to the entries that fit before the pixels and to 2^bits. A 1024-byte
    // gap at 8 bits gives 256 entries, and depths above 8 get none.
    std::uint64_t wanted = bits <= 8 ? std::uint64_t{1} << bits : 0;
    view.width = static_cast<std::int32_t>(width);
    view.height = static_cast<std::int32_t>(height);
    view.topDown = topDown;
    view.bitsPerPixel = bits;
    view.runLength = runLength;
    view.pixels = bytes + pixelOffset;
    view.pixelBytes = static_cast<std::size_t>(pixelBytes);
    view.stride = static_cast<std::size_t>(stride);
    view.colourTable = bytes + tableStart;
    view.colours = static_cast<std::uint32_t>(tableEntries < wanted ? tableEntries : wanted);
    return true;
}
