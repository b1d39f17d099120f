#pragma once
// The asynchronous key state: whether a key is down now, and whether it was pressed
// since the previous query. Hosts report key changes; programs query.
#include <cstdint>

namespace platform {

constexpr int VK_TAB = 0x09;
constexpr int VK_MENU = 0x12;  // Alt
constexpr int VK_ESCAPE = 0x1B;

// High bit: down now. Low bit: pressed since the previous call for this key (the call clears it).
std::int16_t GetAsyncKeyState(int virtualKey);

void ReportKey(int virtualKey, bool down);  // for hosts
void ResetKeyState();

}  // namespace platform
