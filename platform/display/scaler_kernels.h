#pragma once
// The row kernels behind Scaler, one set per instruction set (scaler.cpp: SSE2,
// scaler_avx2.cpp: AVX2). Each equals Blend applied to every byte.
#include <cstdint>

namespace platform::scaling {

// out[i] = Blend(row[columns[i]], row[next[i]], weight in weights[i]) per byte; the row holds
// width pixels.
using AcrossKernel = void (*)(const std::uint32_t* row, std::int32_t width, const std::int32_t* columns,
                              const std::int32_t* next, const std::uint64_t* weights, std::uint32_t* out,
                              std::int32_t count);
// out[i] = Blend(top[i], bottom[i], weight) per byte.
using DownKernel = void (*)(const std::uint32_t* top, const std::uint32_t* bottom, std::int32_t weight,
                            std::uint32_t* out, std::int32_t count);

void AcrossAvx2(const std::uint32_t* row, std::int32_t width, const std::int32_t* columns,
                const std::int32_t* next, const std::uint64_t* weights, std::uint32_t* out,
                std::int32_t count);
void DownAvx2(const std::uint32_t* top, const std::uint32_t* bottom, std::int32_t weight, std::uint32_t* out,
              std::int32_t count);

// The scalar tails both sets share.
std::uint32_t BlendPixel(std::uint32_t a, std::uint32_t b, std::int32_t weight);

}  // namespace platform::scaling
