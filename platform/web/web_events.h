#pragma once
// Page events, queued by web_host.js and turned into key states and window messages in the
// frame loop's own poll, as the SDL host does with SDL's queue.
#include <cstdint>

namespace platform::web {

// An event is kind << 16 | flags << 8 | virtual key.
enum EventKind : std::int32_t { kKeyDown = 1, kKeyUp = 2, kFocusLost = 3, kFocusGained = 4 };
constexpr std::int32_t kAltHeld = 1;  // flag: Alt was down with the key

void HandleEvent(std::int32_t event);
void PollEvents();  // host slot: handles every queued event

}  // namespace platform::web
