/*
 * Copies one pixel row under a source colour key. A pixel is left as the destination had it when
 * (v & mask) - low <= span in unsigned arithmetic, and is copied otherwise. CopyKeyedRow picks an
 * SSE2 path for 32-bit pixels with a single key value, a scalar loop for 32-bit ranges, or the
 * generic per-pixel loop for other sizes. All three give the same result.
 */
#include "platform/display/surface_rows.h"

#include <emmintrin.h>

#include <cstring>

#include "platform/display/pixel_format.h"

namespace platform {

namespace {

// A 32-bit row keyed on one value, four pixels at a time: keyed pixels keep the destination.
void CopyKeyedRow32(std::uint8_t* d, const std::uint8_t* s, std::int32_t w, std::uint32_t mask,
                    std::uint32_t key) {
    // Broadcasts mask and key into all four lanes.
    const __m128i maskV = _mm_set1_epi32(static_cast<int>(mask)),
                  keyV = _mm_set1_epi32(static_cast<int>(key));
    std::int32_t i = 0;
    // Four whole pixels per pass with unaligned loads and stores; the remainder goes to the scalar
    // loop. For w = 10, eight pixels go through vectors and two through the tail.
    for (; i + 4 <= w; i += 4) {
        __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        // Lanes are all ones where the masked source equals the key.
        __m128i keyed = _mm_cmpeq_epi32(_mm_and_si128(source, maskV), keyV);
        __m128i target = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * i));
        // Keyed lanes take the destination and the others take the source. Every lane is stored,
        // so keyed pixels are rewritten with their own old value.
        __m128i out = _mm_or_si128(_mm_and_si128(keyed, target), _mm_andnot_si128(keyed, source));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), out);
    }
    for (; i < w; ++i) {
        std::uint32_t v;
        // memcpy reads a pixel at any byte alignment.
        std::memcpy(&v, s + 4 * i, 4);
        if ((v & mask) != key) std::memcpy(d + 4 * i, &v, 4);
    }
}

// 32-bit pixels keyed on a range, one at a time.
void CopyRangeKeyedRow32(std::uint8_t* d, const std::uint8_t* s, std::int32_t w, std::uint32_t mask,
                         std::uint32_t low, std::uint32_t span) {
    for (std::int32_t i = 0; i < w; ++i) {
        std::uint32_t v;
        std::memcpy(&v, s + 4 * i, 4);
        // Values below low wrap to large numbers and exceed span, so one compare tests both ends.
        // With low 0x10 and span 0x20, 0x08 is copied, 0x25 (0x15 after subtracting) is kept, and
        // 0x31 is copied.
        if ((v & mask) - low > span) std::memcpy(d + 4 * i, &v, 4);
    }
}

}  // namespace

void CopyKeyedRow(std::uint8_t* to, const std::uint8_t* from, std::int32_t width, std::uint32_t bytesPerPixel,
                  std::uint32_t mask, std::uint32_t low, std::uint32_t span) {
    // A span of 0 means a single key value.
    if (bytesPerPixel == 4 && span == 0) return CopyKeyedRow32(to, from, width, mask, low);
    if (bytesPerPixel == 4) return CopyRangeKeyedRow32(to, from, width, mask, low, span);
    CopyKeyedRowByPixel(to, from, width, bytesPerPixel, mask, low, span);
}

void CopyKeyedRowByPixel(std::uint8_t* to, const std::uint8_t* from, std::int32_t width,
                         std::uint32_t bytesPerPixel, std::uint32_t mask, std::uint32_t low,
                         std::uint32_t span) {
    for (std::int32_t i = 0; i < width; ++i) {
        std::uint32_t v = ReadPixel(from + std::size_t(i) * bytesPerPixel, bytesPerPixel);
        if ((v & mask) - low > span) WritePixel(to + std::size_t(i) * bytesPerPixel, bytesPerPixel, v);
    }
}

}  // namespace platform
