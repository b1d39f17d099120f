/*
 * Builds the SSE2 instance of the span kernels and picks, per draw, between it and the AVX2 set.
 * Sse2Ops maps each vector operation the kernel template asks for onto a 128-bit intrinsic holding
 * four pixels. Sse2SpanKernels fills the scalar gather, DDA and expand slots, and the template
 * picks prepare and apply from the shader. ChooseSpanKernels and SpanInstructionSet read the same
 * flag and the same cached processor check, so both report the same set.
 */
#include "platform/raster/raster_spans.h"

#include <immintrin.h>

#include <cstddef>
#include <cstring>

#include "platform/raster/raster_span_kernels.h"

namespace platform::raster {

namespace {

struct Sse2Ops {
    using V = __m128i;
    static constexpr std::int32_t kPixels = 4;
    static V Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
    static void Store(void* p, V v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
    // Copies n pixels into a zeroed buffer, so lanes past n read 0 and nothing past the span is
    // read.
    static V LoadFirst(const std::uint32_t* p, std::int32_t n) {
        alignas(16) std::uint32_t lanes[4] = {};
        for (std::int32_t k = 0; k < n; ++k) lanes[k] = p[k];
        return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
    }
    // Only the first n lanes reach p, so pixels after the span keep their values.
    static void StoreFirst(std::uint32_t* p, std::int32_t n, V v) {
        alignas(16) std::uint32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
        for (std::int32_t k = 0; k < n; ++k) p[k] = lanes[k];
    }
    static V Set16(std::uint16_t x) { return _mm_set1_epi16(static_cast<short>(x)); }
    static V Set32(std::uint32_t x) { return _mm_set1_epi32(static_cast<int>(x)); }
    static V Set64(std::uint64_t x) { return _mm_set1_epi64x(static_cast<long long>(x)); }
    static V Zero() { return _mm_setzero_si128(); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
    static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
    static V AddsU8(V a, V b) { return _mm_adds_epu8(a, b); }
    static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V Mullo16(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V MulHiU16(V a, V b) { return _mm_mulhi_epu16(a, b); }
    template <int n>
    static V Srli16(V a) {
        return _mm_srli_epi16(a, n);
    }
    static V Sub32(V a, V b) { return _mm_sub_epi32(a, b); }
    static V CmpGt32(V a, V b) { return _mm_cmpgt_epi32(a, b); }
    static V Lo8(V a) { return _mm_unpacklo_epi8(a, _mm_setzero_si128()); }
    static V Hi8(V a) { return _mm_unpackhi_epi8(a, _mm_setzero_si128()); }
    static V Pack16(V lo, V hi) { return _mm_packus_epi16(lo, hi); }
    // With 16-bit lanes a vector holds two pixels; 0xFF copies lane 3 into all four lanes,
    // shufflelo for the first pixel and shufflehi for the second.
    static V AlphaToAll16(V a) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xFF), 0xFF); }
    static V SwapRedBlue16(V a) {
        // Lane 0 takes lane 2 and lane 2 takes lane 0; lanes 1 and 3 stay put.
        constexpr int order = _MM_SHUFFLE(3, 0, 1, 2);
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, order), order);
    }
};

using Sse2Kernels = SpanKernelSet<Sse2Ops>;

bool forceSse2 = false;

#if !defined(__EMSCRIPTEN__)
bool HasAvx2() {
    // Function-local static: the processor is queried once, on the first call.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

}  // namespace

// Reads the texel at row v.q and column u.q, four bytes each, then steps both axes. Writing the
// stepped axes back lets the next call continue at the next pixel.
void FetchDdaScalar(DdaFetch* f, std::uint32_t* raw, std::int32_t count) {
    DdaAxis u = f->u, v = f->v;
    for (std::int32_t i = 0; i < count; ++i) {
        std::memcpy(&raw[i], f->texels + std::ptrdiff_t(v.q) * f->pitch + std::ptrdiff_t(u.q) * 4, 4);
        Step(u);
        Step(v);
    }
    f->u = u;
    f->v = v;
}

SpanKernels Sse2SpanKernels(const SpanShader& shader) {
    // prepare and apply stay null until Choose fills them from the shader.
    SpanKernels kernels{nullptr, nullptr, Sse2Kernels::FetchColumnsScalar, FetchDdaScalar,
                        Sse2Kernels::ExpandScalar};
    Sse2Kernels::Choose(shader, &kernels);
    return kernels;
}

#if defined(__EMSCRIPTEN__)
// WebAssembly SIMD is 128 bits wide: the SSE2 kernels, through emscripten's SSE headers.
SpanKernels ChooseSpanKernels(const SpanShader& shader) { return Sse2SpanKernels(shader); }

const char* SpanInstructionSet() { return "sse2"; }
#else
SpanKernels ChooseSpanKernels(const SpanShader& shader) {
    return !forceSse2 && HasAvx2() ? Avx2SpanKernels(shader) : Sse2SpanKernels(shader);
}

const char* SpanInstructionSet() { return !forceSse2 && HasAvx2() ? "avx2" : "sse2"; }
#endif

void ForceSse2Spans(bool force) { forceSse2 = force; }

}  // namespace platform::raster
