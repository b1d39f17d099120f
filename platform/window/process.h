#pragma once
// The process itself: its instance, its exit, and the message box that speaks for it.
#include <cstdint>

namespace platform {

using Instance = void*;
Instance GetModuleHandle();  // the executable's own instance
[[noreturn]] void ExitProcess(int status);

constexpr std::uint32_t MB_ICONERROR = 0x10;
constexpr int IDOK = 1;
// Shows text under caption and waits for the user; the owner window may be null.
int MessageBox(void* owner, const char* text, const char* caption, std::uint32_t type);

}  // namespace platform
