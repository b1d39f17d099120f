#pragma once
// Kernel and multimedia-timer services: the clock, sleeping, message boxes, process exit.
#include <cstdint>

namespace platform {

using Instance = void*;

std::uint32_t GetTickCount();                 // milliseconds, wraps to 0 after 2^32
void Sleep(std::uint32_t milliseconds);
Instance GetModuleHandle();                   // the executable's own instance
[[noreturn]] void ExitProcess(int status);

constexpr std::uint32_t MB_ICONERROR = 0x10;
constexpr int IDOK = 1;
// Shows text under caption and waits for the user; the owner window may be null.
int MessageBox(void* owner, const char* text, const char* caption, std::uint32_t type);

// 1 ms timer resolution while a screen is open; the counter lets tests see the pairing.
std::uint32_t timeBeginPeriod(std::uint32_t period);
std::uint32_t timeEndPeriod(std::uint32_t period);
int TimerPeriodRequests();  // begins not yet ended

}  // namespace platform
