#pragma once
// The rasteriser's inner loops for 32-bit targets and 32-bit textures: fetching the texels of
// a span, turning them into source pixels (stage and source blend factor), and combining
// those with the target. Chosen once per draw; SSE2 everywhere, AVX2 where the processor
// has it. Every result equals the rules of raster_rules.h bit for bit.
#include <cstddef>
#include <cstdint>

namespace platform::raster {

// How source pixels meet the target:
//   add:  target + source, saturated (destination factor ONE)
//   copy: source (destination factor ZERO, or no blending)
//   lerp: source·f + target·(1 − f), f carried in the source's byte 3
enum class SpanFamily : std::uint8_t { kAdd, kCopy, kLerp };
// What add and copy multiply the stage colour by.
enum class SourceFactor : std::uint8_t { kZero, kOne, kSrcAlpha, kInvSrcAlpha, kSrcColor, kInvSrcColor };
// Where the stage alpha comes from: the diffuse colour, the texel, or their product.
enum class AlphaSource : std::uint8_t { kDiffuse, kTexel, kModulate };

struct SpanShader {
    SpanFamily family;
    SourceFactor factor;
    AlphaSource alpha;
    bool invertAlpha;       // lerp: the source weight is 1 − alpha
    bool swapRedBlue;       // the texture's red and blue bytes sit the other way round from the target's
    bool textureAlpha;      // byte 3 of a texel is alpha; otherwise alpha reads 255
    bool diffuseWhite;      // the diffuse colour's channels are all 255
    std::uint32_t diffuse;  // bytes 0..2 in the target's channel order, byte 3 alpha
    // A texel is keyed when (texel & keyMask) − keyLow <= keyRange (unsigned).
    std::uint32_t keyMask;
    std::uint32_t keyLow;
    std::uint32_t keyRange;
};

// Source pixels from raw texels. With keyed non-null, keyed[i] becomes all ones for a texel
// matching the key (and that pixel must stay untouched), else 0. Reads and writes whole
// vectors: every buffer needs kSpanPadding elements past count.
using PrepareSpan = void (*)(const SpanShader& shader, const std::uint32_t* raw, std::uint32_t* source,
                             std::uint32_t* keyed, std::int32_t count);
// Combines count source pixels with the same count of target pixels in each of rows rows,
// pitch bytes apart; keyed may be null. Writes exactly those pixels, the unused byte as 0.
using ApplySpan = void (*)(const std::uint32_t* source, const std::uint32_t* keyed, std::uint32_t* target,
                           std::ptrdiff_t pitch, std::int32_t rows, std::int32_t count);
constexpr std::int32_t kSpanPadding = 16;

// Gathers raw[i] = row[columns[i]].
using FetchColumns = void (*)(const std::uint32_t* row, const std::int32_t* columns, std::uint32_t* raw,
                              std::int32_t count);

// One texture axis stepped exactly along a span: the texel index is q (kept wrapped into
// [0, size)) plus the carries of the remainder r over the denominator d.
struct DdaAxis {
    std::int32_t q;
    std::int64_t r;      // 0 <= r < d
    std::int32_t stepQ;  // wrapped into [0, size)
    std::int64_t stepR;  // 0 <= stepR < d
    std::int64_t d;
    std::int32_t size;
};
// One pixel on; branch-free, as the carries come in no predictable pattern.
inline void Step(DdaAxis& a) {
    a.q += a.stepQ;
    a.r += a.stepR;
    const bool carry = a.r >= a.d;
    a.r -= carry ? a.d : 0;
    a.q += carry ? 1 : 0;
    a.q -= a.q >= a.size ? a.size : 0;
}

struct DdaFetch {
    const std::uint8_t* texels;
    std::int32_t pitch;  // bytes
    DdaAxis u;
    DdaAxis v;
};
// Gathers count texels stepping u and v pixel by pixel.
using FetchDda = void (*)(DdaFetch* fetch, std::uint32_t* raw, std::int32_t count);
// The same one pixel at a time; also what the vector fetches fall back on.
void FetchDdaScalar(DdaFetch* fetch, std::uint32_t* raw, std::int32_t count);

// Spreads source pixels made per texel over the screen: out[i] = texels[columns[i] − first].
// May read up to 8 texels past the last one named, so texels needs kSpanPadding more.
using ExpandColumns = void (*)(const std::uint32_t* texels, const std::int32_t* columns, std::int32_t first,
                               std::uint32_t* out, std::int32_t count);

struct SpanKernels {
    PrepareSpan prepare;
    ApplySpan apply;
    FetchColumns fetchColumns;
    FetchDda fetchDda;
    ExpandColumns expand;
};

// The kernels for a shader on this processor.
SpanKernels ChooseSpanKernels(const SpanShader& shader);
// "avx2" or "sse2": what ChooseSpanKernels picks.
const char* SpanInstructionSet();
// Limits the choice to SSE2 (tests and the benchmark compare both).
void ForceSse2Spans(bool force);

// One vector set's kernels; ChooseSpanKernels picks between them.
SpanKernels Sse2SpanKernels(const SpanShader& shader);
SpanKernels Avx2SpanKernels(const SpanShader& shader);

}  // namespace platform::raster
