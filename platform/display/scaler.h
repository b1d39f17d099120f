#pragma once
// The presenting scaler: fits a 32-bit picture into a 32-bit destination with its aspect
// ratio kept, bilinear, with black bars around it. Works byte by byte, so any layout of four
// 8-bit channels passes through unchanged. SSE2 always, AVX2 where the processor has it,
// and a plain reference that gives the same bytes.
#include <cstdint>
#include <vector>

namespace platform {

struct ConstPixels {
    const std::uint32_t* pixels;
    std::int32_t width;
    std::int32_t height;
    std::int32_t pitch;  // bytes between row starts, a multiple of 4
};

struct Pixels {
    std::uint32_t* pixels;
    std::int32_t width;
    std::int32_t height;
    std::int32_t pitch;
};

struct ScaleRect {
    std::int32_t x, y, width, height;
};

// Where a source of the given size lands, centred, aspect kept (sizes rounded to nearest).
// Empty when either side is empty.
ScaleRect FitKeepingAspect(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t width,
                           std::int32_t height);

// One destination coordinate's sample: source index, its neighbour (the same at the edge) and
// the neighbour's weight in 1/128ths.
struct AxisSample {
    std::int32_t index;
    std::int32_t next;
    std::int32_t weight;  // 0..127
};
AxisSample SampleAt(std::int32_t position, std::int32_t sourceLength, std::int32_t length);

// The per-byte blend both paths use: a + round((b - a) * weight / 128), ties up.
inline std::uint8_t Blend(std::uint8_t a, std::uint8_t b, std::int32_t weight) {
    return static_cast<std::uint8_t>(a + (((std::int32_t{b} - a) * weight + 64) >> 7));
}

// One pixel at a time, straight from the definitions: what the fast path must match.
void ScaleReference(const ConstPixels& source, const Pixels& destination);

class Scaler {
  public:
    // Keeps its tables and rows between calls; reallocates only when a size changes.
    void Scale(const ConstPixels& source, const Pixels& destination);

  private:
    void Prepare(const ConstPixels& source, const Pixels& destination);
    const std::uint32_t* ScaledRow(const ConstPixels& source, std::int32_t row, int slot);

    std::int32_t sourceWidth_ = -1, sourceHeight_ = -1, width_ = -1, height_ = -1;
    ScaleRect rect_{};
    bool identityColumns_ = false;
    std::vector<std::int32_t> columns_, nextColumns_;
    std::vector<std::uint64_t> columnWeights_;  // the weight in each 16-bit lane of a pixel
    std::vector<AxisSample> rows_;
    std::vector<std::uint32_t> scaled_[2];  // source rows scaled across, by slot
    std::int32_t scaledRow_[2] = {-1, -1};
};

// "avx2" or "sse2": what Scale uses.
const char* ScalerInstructionSet();
void ForceSse2Scaler(bool force);  // for tests and benchmarks

}  // namespace platform
