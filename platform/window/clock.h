#pragma once
// The millisecond clock, sleeping, and the multimedia timer's resolution requests.
#include <cstdint>

namespace platform {

std::uint32_t GetTickCount();  // milliseconds, wraps to 0 after 2^32
void Sleep(std::uint32_t milliseconds);

// 1 ms timer resolution while a screen is open; the counter lets tests see the pairing.
std::uint32_t timeBeginPeriod(std::uint32_t period);
std::uint32_t timeEndPeriod(std::uint32_t period);
int TimerPeriodRequests();  // begins not yet ended

}  // namespace platform
