#pragma once
// The demo objects' coordinates, sizes and counts are 32-bit values that wrap on overflow:
// sums and products are taken in 64 bits and cut back, so extreme caller arguments give
// defined results and ordinary ones are unchanged.
#include <cstdint>

inline std::int32_t Wrap32(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}
