/*
 * GetTickCount and Sleep forward to the installed host. The timer-period calls change no
 * resolution; they only count begins against ends and return 0.
 */
#include "platform/window/clock.h"

#include "platform/host/host.h"

namespace platform {

namespace {
int periodRequests;
}  // namespace

std::uint32_t GetTickCount() { return CurrentHost().tickCount(); }

void Sleep(std::uint32_t milliseconds) { CurrentHost().sleep(milliseconds); }

std::uint32_t timeBeginPeriod(std::uint32_t) {
    ++periodRequests;
    return 0;
}

// An end without a begin drives the counter below zero.
std::uint32_t timeEndPeriod(std::uint32_t) {
    --periodRequests;
    return 0;
}

int TimerPeriodRequests() { return periodRequests; }

}  // namespace platform
