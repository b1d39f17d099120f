/*
 * Keeps two 256-entry tables: keys now down and keys pressed since their last query. Hosts feed
 * them through ReportKey. GetAsyncKeyState pumps input first, then returns 0x8000 for a key that
 * is down plus bit 0 for a press since the last query, and clears that press.
 */
#include "platform/window/key_state.h"

#include <array>

#include "platform/host/host.h"

namespace platform {

namespace {
std::array<bool, 256> down{};
std::array<bool, 256> pressedSinceQuery{};
}  // namespace

std::int16_t GetAsyncKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    CurrentHost().takeInput();  // a key pressed since the last pump still counts
    std::uint16_t state = down[virtualKey] ? 0x8000 : 0;
    // Example: a press and release between two queries reads 0x0001.
    if (pressedSinceQuery[virtualKey]) state |= 1;
    pressedSinceQuery[virtualKey] = false;
    return static_cast<std::int16_t>(state);
}

void ReportKey(int virtualKey, bool isDown) {
    if (virtualKey < 0 || virtualKey > 255) return;
    // A release keeps the recorded press, so a short tap is not lost.
    if (isDown) pressedSinceQuery[virtualKey] = true;
    down[virtualKey] = isDown;
}

void ResetKeyState() {
    down.fill(false);
    pressedSinceQuery.fill(false);
}

}  // namespace platform
