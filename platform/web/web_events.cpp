/*
 * Decodes the page's queued events: kind in bits 16 and up, flags in bits 8 to 15, virtual key in
 * the low byte. Escape goes into the key state on both press and release. Only the releases of Tab
 * and Alt are posted to the main window. Focus changes are forwarded, and anything else is
 * dropped.
 */
#include "platform/web/web_events.h"

#include "platform/web/web_calls.h"
#include "platform/window/key_state.h"
#include "platform/window/window.h"

namespace platform::web {

namespace {

void PostToMain(std::uint32_t message, WPARAM wParam) {
    // With no main window, the message is dropped.
    if (HWND window = MainWindow()) PostMessage(window, message, wParam, 0);
}

void OnKey(int virtualKey, bool down, bool alt) {
    switch (virtualKey) {
        case VK_ESCAPE:
            ReportKey(VK_ESCAPE, down);
            break;
        case VK_TAB:
            // A Tab release with Alt held becomes a system key-up.
            if (!down) PostToMain(alt ? WM_SYSKEYUP : WM_KEYUP, VK_TAB);
            break;
        case VK_MENU:
            if (!down) PostToMain(WM_SYSKEYUP, VK_MENU);
            break;
        default:
            break;
    }
}

}  // namespace

void HandleEvent(std::int32_t event) {
    int virtualKey = event & 0xFF;
    bool alt = ((event >> 8) & kAltHeld) != 0;
    // Example: (2 << 16) | (kAltHeld << 8) | key is a release of key with Alt held.
    switch (event >> 16) {
        case kKeyDown:
            OnKey(virtualKey, true, alt);
            break;
        case kKeyUp:
            OnKey(virtualKey, false, alt);
            break;
        case kFocusLost:
            PostFocusChange(false);
            break;
        case kFocusGained:
            PostFocusChange(true);
            break;
        default:
            break;
    }
}

// Loops until the page reports 0, so every event queued so far is handled.
void PollEvents() {
    while (int event = quorvelt_web_next_event()) HandleEvent(event);
}

}  // namespace platform::web
