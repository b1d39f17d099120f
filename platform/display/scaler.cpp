/*
 * Scales a 32-bit picture into a 32-bit destination bilinearly, keeping its aspect ratio, with
 * black bars around it. FitKeepingAspect picks the picture's rectangle, SampleAt turns each
 * destination column or row into two source indices and a 7-bit weight, and Scaler::Prepare caches
 * those tables for each set of sizes. Scale scales the source rows it needs across into two cached
 * slots, then blends pairs of them down into the destination, using SSE2 or AVX2 kernels chosen at
 * run time. ScaleReference works out the same bytes one pixel at a time with BlendPixel.
 */
#include "platform/display/scaler.h"

#include <emmintrin.h>

#include <cstring>

#include "platform/display/scaler_kernels.h"

namespace platform {

namespace {

// Sides beyond this are refused (left black): the fixed-point positions stay within 64 bits.
constexpr std::int32_t kMaxSide = 1 << 15;

bool Usable(std::int32_t width, std::int32_t height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

// Pitch counts bytes, so the row start is found on a byte pointer before it turns back into 32-bit
// pixels.
std::uint32_t* RowOf(const Pixels& image, std::int32_t y) {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(image.pixels) +
                                            std::ptrdiff_t{y} * image.pitch);
}

const std::uint32_t* RowOf(const ConstPixels& image, std::int32_t y) {
    return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(image.pixels) +
                                                  std::ptrdiff_t{y} * image.pitch);
}

// Black everywhere outside the picture's rectangle.
void FillBars(const Pixels& destination, const ScaleRect& rect) {
    for (std::int32_t y = 0; y < destination.height; ++y) {
        std::uint32_t* row = RowOf(destination, y);
        // With the empty rect that PictureRect gives for unusable sizes, no row falls inside it,
        // so the whole destination goes black; rows inside clear [0, x) and [x + width,
        // destination width).
        if (y < rect.y || y >= rect.y + rect.height) {
            std::memset(row, 0, std::size_t(destination.width) * 4);
            continue;
        }
        std::memset(row, 0, std::size_t(rect.x) * 4);
        std::int32_t right = rect.x + rect.width;
        std::memset(row + right, 0, std::size_t(destination.width - right) * 4);
    }
}

ScaleRect PictureRect(const ConstPixels& source, const Pixels& destination) {
    if (!Usable(source.width, source.height) || !Usable(destination.width, destination.height)) return {};
    return FitKeepingAspect(source.width, source.height, destination.width, destination.height);
}

void AcrossSse2(const std::uint32_t* row, std::int32_t, const std::int32_t* columns, const std::int32_t* next,
                const std::uint64_t* weights, std::uint32_t* out, std::int32_t count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(64);
    std::int32_t i = 0;
    // Four pixels per pass: each weights entry holds one pixel's weight in four 16-bit lanes, so
    // two entries pair with the pixels unpacklo widens and two with unpackhi. The 16-bit product
    // |(b - a) * w| <= 255 * 127 fits, and the arithmetic shift rounds negative differences the
    // way Blend does.
    for (; i + 4 <= count; i += 4) {
        __m128i a = _mm_setr_epi32(int(row[columns[i]]), int(row[columns[i + 1]]), int(row[columns[i + 2]]),
                                   int(row[columns[i + 3]]));
        __m128i b = _mm_setr_epi32(int(row[next[i]]), int(row[next[i + 1]]), int(row[next[i + 2]]),
                                   int(row[next[i + 3]]));
        __m128i w01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i));
        __m128i w23 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i + 2));
        __m128i aLow = _mm_unpacklo_epi8(a, zero), aHigh = _mm_unpackhi_epi8(a, zero);
        __m128i dLow = _mm_sub_epi16(_mm_unpacklo_epi8(b, zero), aLow);
        __m128i dHigh = _mm_sub_epi16(_mm_unpackhi_epi8(b, zero), aHigh);
        __m128i low = _mm_add_epi16(aLow, _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(dLow, w01), half), 7));
        __m128i high =
            _mm_add_epi16(aHigh, _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(dHigh, w23), half), 7));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
    // Up to three leftover pixels, each taking its weight from one lane.
    for (; i < count; ++i) {
        out[i] = scaling::BlendPixel(row[columns[i]], row[next[i]], std::int32_t(weights[i] & 0xFFFF));
    }
}

void DownSse2(const std::uint32_t* top, const std::uint32_t* bottom, std::int32_t weight, std::uint32_t* out,
              std::int32_t count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(64);
    // One weight for the whole row, since every pixel in it shares the destination row's sample.
    const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
    std::int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        __m128i aLow = _mm_unpacklo_epi8(a, zero), aHigh = _mm_unpackhi_epi8(a, zero);
        __m128i dLow = _mm_sub_epi16(_mm_unpacklo_epi8(b, zero), aLow);
        __m128i dHigh = _mm_sub_epi16(_mm_unpackhi_epi8(b, zero), aHigh);
        __m128i low = _mm_add_epi16(aLow, _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(dLow, w), half), 7));
        __m128i high =
            _mm_add_epi16(aHigh, _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(dHigh, w), half), 7));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
    for (; i < count; ++i) out[i] = scaling::BlendPixel(top[i], bottom[i], weight);
}

bool forceSse2 = false;

#if defined(__EMSCRIPTEN__)
// WebAssembly SIMD is 128 bits wide: the SSE2 kernels, through emscripten's SSE headers.
bool UseAvx2() { return false; }
scaling::AcrossKernel Across() { return AcrossSse2; }
scaling::DownKernel Down() { return DownSse2; }
#else
bool UseAvx2() {
    // The processor is asked once and the answer kept; forceSse2 is read on every call, so
    // ForceSse2Scaler applies from the next kernel choice.
    static const bool has = __builtin_cpu_supports("avx2");
    return !forceSse2 && has;
}
scaling::AcrossKernel Across() { return UseAvx2() ? scaling::AcrossAvx2 : AcrossSse2; }
scaling::DownKernel Down() { return UseAvx2() ? scaling::DownAvx2 : DownSse2; }
#endif

}  // namespace

namespace scaling {

std::uint32_t BlendPixel(std::uint32_t a, std::uint32_t b, std::int32_t weight) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Every byte, the fourth included, is blended on its own: for bytes 10 and 20 at weight
        // 64, (10 * 64 + 64) >> 7 = 5, giving 15.
        out |= std::uint32_t{Blend(std::uint8_t(a >> shift), std::uint8_t(b >> shift), weight)} << shift;
    }
    return out;
}

}  // namespace scaling

ScaleRect FitKeepingAspect(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t width,
                           std::int32_t height) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0) return {};
    std::int64_t sw = sourceWidth, sh = sourceHeight, w = width, h = height;
    ScaleRect rect{0, 0, width, height};
    // Cross-multiplied in 64 bits to compare aspect ratios; equal ratios take the else branch and
    // fill exactly. The other side is rounded to nearest: 640x480 into 1920x1080 gives width
    // (2*640*1080 + 480) / 960 = 1440, so x = 240 and y = 0.
    if (sw * h > sh * w) {  // wider than the destination: bars above and below
        rect.height = std::int32_t((2 * sh * w + sw) / (2 * sw));
        if (rect.height < 1) rect.height = 1;
    } else {
        rect.width = std::int32_t((2 * sw * h + sh) / (2 * sh));
        if (rect.width < 1) rect.width = 1;
    }
    rect.x = (width - rect.width) / 2;
    rect.y = (height - rect.height) / 2;
    return rect;
}

// Pixel centres map onto pixel centres: (position + 0.5) * source / length - 0.5, in 16.16.
AxisSample SampleAt(std::int32_t position, std::int32_t sourceLength, std::int32_t length) {
    std::int64_t centre =
        ((2 * std::int64_t{position} + 1) * sourceLength << 16) / (2 * std::int64_t{length});
    // Stepping back half a pixel and clamping at 0 keeps the first pixels on the edge. For
    // position 1 of 1440 over 640 columns, centre = 125829120 / 2880 = 43690 and at = 10922,
    // giving index 0, next 1 and weight 10922 >> 9 = 21, close to the exact 0.1667 of a pixel.
    std::int64_t at = centre - 32768;
    if (at < 0) at = 0;
    auto index = std::int32_t(at >> 16);
    // At the last source pixel the neighbour is the pixel itself with weight 0, so no read goes
    // past the row's end.
    if (index >= sourceLength - 1) return {sourceLength - 1, sourceLength - 1, 0};
    return {index, index + 1, std::int32_t((at >> 9) & 127)};
}

void ScaleReference(const ConstPixels& source, const Pixels& destination) {
    ScaleRect rect = PictureRect(source, destination);
    for (std::int32_t y = 0; y < destination.height; ++y) {
        std::uint32_t* out = RowOf(destination, y);
        for (std::int32_t x = 0; x < destination.width; ++x) {
            if (x < rect.x || x >= rect.x + rect.width || y < rect.y || y >= rect.y + rect.height) {
                out[x] = 0;
                continue;
            }
            AxisSample across = SampleAt(x - rect.x, source.width, rect.width);
            AxisSample down = SampleAt(y - rect.y, source.height, rect.height);
            const std::uint32_t* top = RowOf(source, down.index);
            const std::uint32_t* bottom = RowOf(source, down.next);
            // Across first and then down, each rounded to bytes, in the same order as the fast
            // path so the bytes match.
            std::uint32_t upper = scaling::BlendPixel(top[across.index], top[across.next], across.weight);
            std::uint32_t lower =
                scaling::BlendPixel(bottom[across.index], bottom[across.next], across.weight);
            out[x] = scaling::BlendPixel(upper, lower, down.weight);
        }
    }
}

void Scaler::Prepare(const ConstPixels& source, const Pixels& destination) {
    scaledRow_[0] = scaledRow_[1] = -1;  // the source's pixels may have changed
    // Only sizes are compared because the tables depend on nothing else; a new pointer or pitch
    // reuses them.
    if (source.width == sourceWidth_ && source.height == sourceHeight_ && destination.width == width_ &&
        destination.height == height_) {
        return;
    }
    sourceWidth_ = source.width;
    sourceHeight_ = source.height;
    width_ = destination.width;
    height_ = destination.height;
    rect_ = PictureRect(source, destination);
    columns_.resize(std::size_t(rect_.width));
    nextColumns_.resize(columns_.size());
    columnWeights_.resize(columns_.size());
    identityColumns_ = rect_.width == source.width;
    for (std::int32_t x = 0; x < rect_.width; ++x) {
        AxisSample sample = SampleAt(x, source.width, rect_.width);
        columns_[std::size_t(x)] = sample.index;
        nextColumns_[std::size_t(x)] = sample.next;
        // The weight is copied into all four 16-bit lanes: weight 21 gives 0x0015001500150015.
        columnWeights_[std::size_t(x)] = std::uint64_t(sample.weight) * 0x0001000100010001u;
        // Identity holds only when every column maps to itself with weight 0, which SampleAt gives
        // when the rect's width equals the source's; ScaledRow then returns source rows unscaled.
        identityColumns_ = identityColumns_ && sample.index == x && sample.weight == 0;
    }
    rows_.resize(std::size_t(rect_.height));
    for (std::int32_t y = 0; y < rect_.height; ++y)
        rows_[std::size_t(y)] = SampleAt(y, source.height, rect_.height);
    for (auto& slot : scaled_) slot.resize(columns_.size());
}

// A source row scaled across; kept in a slot while the next destination rows still need it.
const std::uint32_t* Scaler::ScaledRow(const ConstPixels& source, std::int32_t row, int slot) {
    if (identityColumns_) return RowOf(source, row);
    // A slot is rescaled only when it holds a different row, so when enlarging, one scaled source
    // row serves several destination rows.
    if (scaledRow_[slot] != row) {
        Across()(RowOf(source, row), source.width, columns_.data(), nextColumns_.data(),
                 columnWeights_.data(), scaled_[slot].data(), rect_.width);
        scaledRow_[slot] = row;
    }
    return scaled_[slot].data();
}

void Scaler::Scale(const ConstPixels& source, const Pixels& destination) {
    Prepare(source, destination);
    FillBars(destination, rect_);
    scaling::DownKernel down = Down();
    for (std::int32_t y = 0; y < rect_.height; ++y) {
        const AxisSample& sample = rows_[std::size_t(y)];
        // Rows alternate between the two slots by their parity, so a row scaled for one
        // destination row is still there for the next.
        const std::uint32_t* top = ScaledRow(source, sample.index, sample.index & 1);
        std::uint32_t* out = RowOf(destination, rect_.y + y) + rect_.x;
        // Weight 0, which also covers a clamped last row, needs only the top row, so the down
        // kernels are never given weight 0.
        if (sample.weight == 0) {
            std::memcpy(out, top, std::size_t(rect_.width) * 4);
            continue;
        }
        // next is index + 1, so it has the other parity and lands in the other slot, leaving top
        // intact.
        const std::uint32_t* bottom = ScaledRow(source, sample.next, sample.next & 1);
        down(top, bottom, sample.weight, out, rect_.width);
    }
}

const char* ScalerInstructionSet() { return UseAvx2() ? "avx2" : "sse2"; }

void ForceSse2Scaler(bool force) { forceSse2 = force; }

}  // namespace platform
