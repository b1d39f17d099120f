/*
 * Passes the millisecond clock and sleeping straight to the platform layer.
 */
#include "runtime/timing.h"

#include "platform/window/clock.h"

std::uint32_t ElapsedMilliseconds() { return platform::GetTickCount(); }

void Delay(std::uint32_t milliseconds) { platform::Sleep(milliseconds); }
