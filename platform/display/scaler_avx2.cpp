// The AVX2 build of the scaler's row kernels; only called when the processor reports AVX2.
#include <immintrin.h>

#include <cstdint>

#include "platform/display/scaler_kernels.h"

// Only the code below is built for AVX2; the header above stays baseline.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace platform::scaling {

namespace {

// a + ((b - a) * w + 64) >> 7 on 16-bit lanes; |(b - a) * w| <= 255 * 127 fits.
__m256i BlendLanes(__m256i a, __m256i b, __m256i w) {
    const __m256i half = _mm256_set1_epi16(64);
    __m256i product = _mm256_mullo_epi16(_mm256_sub_epi16(b, a), w);
    return _mm256_add_epi16(a, _mm256_srai_epi16(_mm256_add_epi16(product, half), 7));
}

// unpack works within 128-bit lanes: the low half holds pixels 0, 1, 4, 5, the high half 2, 3, 6, 7.
__m256i BlendPixels(__m256i a, __m256i b, __m256i wLow, __m256i wHigh) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i low = BlendLanes(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), wLow);
    __m256i high = BlendLanes(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), wHigh);
    return _mm256_packus_epi16(low, high);
}

}  // namespace

// Where the eight pixels' sources lie within eight neighbouring source pixels (enlarging, or
// shrinking a little), one load and two lane permutes fetch them; elsewhere, gathers.
void AcrossAvx2(const std::uint32_t* row, std::int32_t width, const std::int32_t* columns,
                const std::int32_t* next, const std::uint64_t* weights, std::uint32_t* out,
                std::int32_t count) {
    const int* base = reinterpret_cast<const int*>(row);
    const __m256i seven = _mm256_set1_epi32(7);
    std::int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i));
        __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(next + i));
        std::int32_t start = columns[i];
        __m256i a, b;
        if (start + 8 <= width) {
            __m256i offset = _mm256_set1_epi32(start);
            __m256i firstLanes = _mm256_sub_epi32(first, offset),
                    secondLanes = _mm256_sub_epi32(second, offset);
            if (_mm256_movemask_epi8(_mm256_cmpgt_epi32(secondLanes, seven)) == 0) {
                __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + start));
                a = _mm256_permutevar8x32_epi32(window, firstLanes);
                b = _mm256_permutevar8x32_epi32(window, secondLanes);
            } else {
                a = _mm256_i32gather_epi32(base, first, 4);
                b = _mm256_i32gather_epi32(base, second, 4);
            }
        } else {
            a = _mm256_i32gather_epi32(base, first, 4);
            b = _mm256_i32gather_epi32(base, second, 4);
        }
        __m256i w0123 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i));
        __m256i w4567 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i + 4));
        __m256i wLow = _mm256_permute2x128_si256(w0123, w4567, 0x20);   // pixels 0, 1, 4, 5
        __m256i wHigh = _mm256_permute2x128_si256(w0123, w4567, 0x31);  // pixels 2, 3, 6, 7
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), BlendPixels(a, b, wLow, wHigh));
    }
    for (; i < count; ++i)
        out[i] = BlendPixel(row[columns[i]], row[next[i]], std::int32_t(weights[i] & 0xFFFF));
}

// Down is never asked for weight 0 (that row is a copy), so both weights fit a signed byte and
// a * (128 - w) + b * w, which equals 128 * a + (b - a) * w, comes from one multiply-add.
void DownAvx2(const std::uint32_t* top, const std::uint32_t* bottom, std::int32_t weight, std::uint32_t* out,
              std::int32_t count) {
    std::int32_t i = 0;
    if (weight > 0 && weight < 128) {
        const __m256i weights = _mm256_set1_epi16(static_cast<short>(((weight) << 8) | (128 - weight)));
        const __m256i half = _mm256_set1_epi16(64);
        for (; i + 8 <= count; i += 8) {
            __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i));
            __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i));
            __m256i low = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), weights);
            __m256i high = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), weights);
            low = _mm256_srli_epi16(_mm256_add_epi16(low, half), 7);
            high = _mm256_srli_epi16(_mm256_add_epi16(high, half), 7);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(low, high));
        }
    }
    for (; i < count; ++i) out[i] = BlendPixel(top[i], bottom[i], weight);
}

}  // namespace platform::scaling

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
