#pragma once
// The millisecond clock and the processor yield of the frame loop.
#include <cstdint>

// Milliseconds since the system started; wraps at 2^32. Take differences in unsigned 32 bits.
std::uint32_t ElapsedMilliseconds();
void Delay(std::uint32_t milliseconds);
