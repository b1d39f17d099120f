/*
 * Creates the single screen window and drives its messages. PumpMessages drains the queue through
 * ScreenWindowProc. ScreenWindowProc tracks activation in ScreenActive and runs the deactivation
 * hook when focus goes or when Tab or Alt is released. hookRan limits the hook to one run per loss
 * and is cleared when the window is activated again.
 */
#include "runtime/event_pump.h"

#include "platform/gdi/gdi.h"
#include "platform/window/key_state.h"

using namespace platform;

HWND ScreenWindow = nullptr;
bool ScreenActive = false;

namespace {

DeactivationHook deactivationHook = nullptr;
bool hookRan = false;
// Set before the attempt, so a failed registration or creation is not retried.
bool windowTried = false;

constexpr char kClassName[] = "MultimediaBase Class";

// The hook runs at most once until the window is activated again.
void RunHookOnce() {
    if (deactivationHook && !hookRan) {
        deactivationHook();
        hookRan = true;
    }
}

LRESULT OnActivate(WPARAM wParam) {
    // The low 16 bits carry the state: WA_ACTIVE is 1, WA_INACTIVE is 0.
    if ((wParam & 0xFFFF) != 0) {
        ScreenActive = true;
        hookRan = false;
    } else {
        // Runs before ScreenActive turns false, and, since DispatchMessage calls the loss handler
        // after this procedure returns, before the display goes.
        RunHookOnce();
        ScreenActive = false;
    }
    return 0;
}

}  // namespace

void SetDeactivationHook(DeactivationHook hook) { deactivationHook = hook; }

bool CreateScreenWindow() {
    if (windowTried) return ScreenWindow != nullptr;
    windowTried = true;
    Instance instance = GetModuleHandle();
    WindowClass windowClass{kWindowClassSize,
                            CS_DBLCLKS,
                            ScreenWindowProc,
                            0,
                            0,
                            instance,
                            LoadIcon(instance, 1),
                            nullptr,
                            GetStockObject(BLACK_BRUSH),
                            nullptr,
                            kClassName,
                            nullptr};
    if (!RegisterClassEx(&windowClass)) return false;
    ScreenWindow =
        CreateWindowEx(0, kClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
    return ScreenWindow != nullptr;
}

LRESULT ScreenWindowProc(HWND window, std::uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            return OnActivate(wParam);
        case WM_PAINT: {
            PaintStruct paint;
            // The paint pair draws nothing; returning 1 reports the message handled.
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            return 1;
        }
        case WM_CLOSE:
            return 0;  // the window does not close: only Escape ends the program
        case WM_ERASEBKGND:
            // Reports the background as erased, so nothing is painted.
            return 1;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // Alt+Tab is about to take the display away: save while the surfaces still hold pixels.
            if (wParam == VK_TAB || wParam == VK_MENU) RunHookOnce();
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            // Mouse clicks are swallowed.
            return 0;
        default:
            return DefWindowProc(window, message, wParam, lParam);
    }
}

void PumpMessages() {
    Message message;
    // A null window and range 0 to 0 take every message; each call also polls the host, and the
    // loop ends once the queue is empty.
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
}
