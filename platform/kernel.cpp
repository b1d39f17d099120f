#include "platform/kernel.h"

#include <cstdlib>

#include "platform/host.h"

namespace platform {

namespace {
int instanceTag;  // any stable address serves as the executable's instance
int periodRequests;
}  // namespace

std::uint32_t GetTickCount() { return CurrentHost().tickCount(); }

void Sleep(std::uint32_t milliseconds) { CurrentHost().sleep(milliseconds); }

Instance GetModuleHandle() { return &instanceTag; }

void ExitProcess(int status) {
    CurrentHost().exitProcess(status);
    std::_Exit(status);  // hosts never return here; the type system cannot know
}

int MessageBox(void*, const char* text, const char* caption, std::uint32_t) {
    CurrentHost().messageBox(text, caption);
    return IDOK;
}

std::uint32_t timeBeginPeriod(std::uint32_t) {
    ++periodRequests;
    return 0;
}

std::uint32_t timeEndPeriod(std::uint32_t) {
    --periodRequests;
    return 0;
}

int TimerPeriodRequests() { return periodRequests; }

}  // namespace platform
