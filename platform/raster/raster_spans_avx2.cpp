// The AVX2 build of the span kernels; only called when the processor reports AVX2.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "platform/raster/raster_spans.h"

// Only the code below is built for AVX2; the standard headers above stay baseline, so no
// shared inline function can carry AVX2 instructions into the rest of the program.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "platform/raster/raster_span_kernels.h"

namespace platform::raster {

namespace {

// The vector operations SpanKernelSet is built on, with eight 32-bit pixels per 256-bit register.
struct Avx2Ops {
    using V = __m256i;
    static constexpr std::int32_t kPixels = 8;
    static V Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
    static void Store(void* p, V v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
    // Lane j is all ones when n > j: n = 3 sets lanes 0 to 2, n <= 0 sets none, and n >= 8 sets
    // all.
    static V FirstLanes(std::int32_t n) {
        return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    // Masked-off lanes read as zero and their memory is not touched, so a short tail can be loaded
    // at a buffer's end.
    static V LoadFirst(const std::uint32_t* p, std::int32_t n) {
        return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), FirstLanes(n));
    }
    static void StoreFirst(std::uint32_t* p, std::int32_t n, V v) {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(p), FirstLanes(n), v);
    }
    static V Set16(std::uint16_t x) { return _mm256_set1_epi16(static_cast<short>(x)); }
    static V Set32(std::uint32_t x) { return _mm256_set1_epi32(static_cast<int>(x)); }
    static V Set64(std::uint64_t x) { return _mm256_set1_epi64x(static_cast<long long>(x)); }
    static V Zero() { return _mm256_setzero_si256(); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
    static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
    static V AddsU8(V a, V b) { return _mm256_adds_epu8(a, b); }
    static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V Mullo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    static V MulHiU16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
    template <int n>
    static V Srli16(V a) {
        return _mm256_srli_epi16(a, n);
    }
    static V Sub32(V a, V b) { return _mm256_sub_epi32(a, b); }
    static V CmpGt32(V a, V b) { return _mm256_cmpgt_epi32(a, b); }
    // Unpacking and packing work within each 128-bit half; used in pairs they keep pixel order.
    static V Lo8(V a) { return _mm256_unpacklo_epi8(a, _mm256_setzero_si256()); }
    static V Hi8(V a) { return _mm256_unpackhi_epi8(a, _mm256_setzero_si256()); }
    static V Pack16(V lo, V hi) { return _mm256_packus_epi16(lo, hi); }
    // Each pixel's four 16-bit words become copies of word 3, its top byte, so every channel sees
    // the alpha.
    static V AlphaToAll16(V a) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0xFF), 0xFF); }
    // The order (3, 0, 1, 2) swaps words 0 and 2 of each pixel and keeps words 1 and 3.
    static V SwapRedBlue16(V a) {
        constexpr int order = _MM_SHUFFLE(3, 0, 1, 2);
        return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, order), order);
    }
};

using Avx2Kernels = SpanKernelSet<Avx2Ops>;

// Eight pixels at a time from one load of eight texels, wherever their columns lie within eight.
void ExpandEight(const std::uint32_t* texels, const std::int32_t* columns, std::int32_t first,
                 std::uint32_t* out) {
    const std::int32_t a = columns[0], b = columns[7];
    const std::int32_t low = a < b ? a : b;
    // The columns must be monotone, so the two ends bound all eight. A spread of 8 or more cannot
    // fit one load: columns 10 to 14 go the vector way, while every second column from 0 to 14
    // goes scalar.
    if ((a < b ? b - a : a - b) >= 8) {
        Avx2Kernels::ExpandScalar(texels, columns, first, out, 8);
        return;
    }
    __m256i index = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns)),
                                     _mm256_set1_epi32(low));
    // Loads eight texels from column low; the buffer must hold up to seven texels past the highest
    // column used.
    __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + (low - first)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permutevar8x32_epi32(window, index));
}

void ExpandAvx2(const std::uint32_t* texels, const std::int32_t* columns, std::int32_t first,
                std::uint32_t* out, std::int32_t count) {
    if (count < 8) {
        Avx2Kernels::ExpandScalar(texels, columns, first, out, count);
        return;
    }
    for (std::int32_t i = 0; i + 8 <= count; i += 8) ExpandEight(texels, columns + i, first, out + i);
    // The remainder is one more block ending at count, overlapping the last full one: for 13,
    // blocks 0 to 7 and 5 to 12, with the overlap written twice with the same values.
    if (count % 8 != 0)
        ExpandEight(texels, columns + count - 8, first, out + count - 8);  // where ApplySpan reads it
}

// One axis for eight neighbouring pixels: index q (wrapped) and remainder r per lane.
struct AxisLanes {
    // Lane j's texel index, in [0, size); r holds its remainder, in [0, d).
    __m256i q;
    __m256i r;
    __m256i stepQ;  // eight pixels' step, wrapped
    __m256i stepR;
    __m256i d;
    __m256i size;
};

// Steps a copy of the axis, so lane j holds pixel j and the caller's axis is not moved.
AxisLanes MakeLanes(DdaAxis a) {
    alignas(32) std::int32_t q[8], r[8];
    for (int j = 0; j < 8; ++j) {
        q[j] = a.q;
        r[j] = static_cast<std::int32_t>(a.r);
        Step(a);
    }
    // Eight steps at once: 8·stepR splits into whole denominators and a remainder.
    std::int64_t r8 = 8 * a.stepR;
    // For stepQ 1, stepR 3 and d 4: r8 = 24, q8 = 8 + 6 = 14, then r8 becomes 0.
    std::int64_t q8 = 8 * std::int64_t(a.stepQ) + r8 / a.d;
    r8 %= a.d;
    AxisLanes lanes;
    lanes.q = _mm256_load_si256(reinterpret_cast<const __m256i*>(q));
    lanes.r = _mm256_load_si256(reinterpret_cast<const __m256i*>(r));
    lanes.stepQ = _mm256_set1_epi32(static_cast<std::int32_t>(q8 % a.size));
    lanes.stepR = _mm256_set1_epi32(static_cast<std::int32_t>(r8));
    lanes.d = _mm256_set1_epi32(static_cast<std::int32_t>(a.d));
    lanes.size = _mm256_set1_epi32(a.size);
    return lanes;
}

// With r and stepR below d, and q and stepQ below size, one subtraction of d and one of size
// suffice.
void Advance(AxisLanes& a) {
    const __m256i one = _mm256_set1_epi32(1);
    a.q = _mm256_add_epi32(a.q, a.stepQ);
    a.r = _mm256_add_epi32(a.r, a.stepR);
    // r >= d is tested as r > d - 1. A carrying lane is -1, so d comes off r, and subtracting the
    // mask adds one to q.
    __m256i carry = _mm256_cmpgt_epi32(a.r, _mm256_sub_epi32(a.d, one));
    a.r = _mm256_sub_epi32(a.r, _mm256_and_si256(carry, a.d));
    a.q = _mm256_sub_epi32(a.q, carry);
    __m256i over = _mm256_cmpgt_epi32(a.q, _mm256_sub_epi32(a.size, one));
    a.q = _mm256_sub_epi32(a.q, _mm256_and_si256(over, a.size));
}

// After whole blocks, lane 0 holds the next unfetched pixel; its q and r go back into the axis,
// whose step fields are kept.
DdaAxis FirstLane(const AxisLanes& lanes, DdaAxis a) {
    a.q = _mm256_cvtsi256_si32(lanes.q);
    a.r = _mm256_cvtsi256_si32(lanes.r);
    return a;
}

void FetchDdaAvx2(DdaFetch* f, std::uint32_t* raw, std::int32_t count) {
    // Remainders and sums of two must stay below 2^31 in 32-bit lanes.
    constexpr std::int64_t kLaneLimit = std::int64_t(1) << 30;
    // Short spans, denominators from 2^30 up, and pitches that are not a whole number of 32-bit
    // texels take the scalar path.
    if (count < 16 || f->u.d >= kLaneLimit || f->v.d >= kLaneLimit || (f->pitch & 3) != 0) {
        FetchDdaScalar(f, raw, count);
        return;
    }
    AxisLanes u = MakeLanes(f->u), v = MakeLanes(f->v);
    const __m256i pitch = _mm256_set1_epi32(f->pitch / 4);
    const int* texels = reinterpret_cast<const int*>(f->texels);
    std::int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        alignas(32) std::int32_t index[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(index),
                           _mm256_add_epi32(_mm256_mullo_epi32(v.q, pitch), u.q));
        // The eight reads are scalar loads through the stored indices.
        for (int k = 0; k < 8; ++k) raw[i + k] = std::uint32_t(texels[index[k]]);
        Advance(u);
        Advance(v);
    }
    // The scalar path then fetches the last pixels, up to seven, from exactly where the lanes
    // stopped.
    f->u = FirstLane(u, f->u);
    f->v = FirstLane(v, f->v);
    FetchDdaScalar(f, raw + i, count - i);
}

}  // namespace

// The first two entries start null and are left to Choose for this shader; column fetching stays
// scalar, while DDA fetching and expansion are the AVX2 versions.
SpanKernels Avx2SpanKernels(const SpanShader& shader) {
    SpanKernels kernels{nullptr, nullptr, Avx2Kernels::FetchColumnsScalar, FetchDdaAvx2, ExpandAvx2};
    Avx2Kernels::Choose(shader, &kernels);
    return kernels;
}

}  // namespace platform::raster

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
