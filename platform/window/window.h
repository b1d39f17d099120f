#pragma once
// Windows, window classes and the thread's message queue. The platform's windows are
// records; hosts mirror the one that is shown and feed its messages.
#include <cstdint>

#include "platform/window/process.h"

namespace platform {

struct Window;
using HWND = Window*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using WndProc = LRESULT (*)(HWND window, std::uint32_t message, WPARAM wParam, LPARAM lParam);

constexpr std::uint32_t WM_ACTIVATE = 0x0006;
constexpr std::uint32_t WM_PAINT = 0x000F;
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_ERASEBKGND = 0x0014;
constexpr std::uint32_t WM_KEYDOWN = 0x0100;
constexpr std::uint32_t WM_KEYUP = 0x0101;
constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr std::uint32_t WM_SYSKEYUP = 0x0105;
constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
constexpr std::uint32_t WM_RBUTTONDBLCLK = 0x0206;

constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;

constexpr std::uint32_t CS_DBLCLKS = 0x0008;
constexpr std::uint32_t WS_POPUP = 0x80000000u;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr std::uint32_t PM_REMOVE = 1;

constexpr std::uint32_t kWindowClassSize = 48;  // the size callers declare for the record

struct WindowClass {
    std::uint32_t size;  // kWindowClassSize
    std::uint32_t style;
    WndProc procedure;
    std::int32_t classExtra;
    std::int32_t windowExtra;
    Instance instance;
    void* icon;
    void* cursor;
    void* background;  // a brush
    const char* menuName;
    const char* className;
    void* smallIcon;
};

struct Message {
    HWND window;
    std::uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
    std::uint32_t time;
    bool losesDisplay;  // set on the deactivation that hands the display away: it goes after dispatch
};

struct PaintStruct {
    void* dc;
    bool erase;
    std::int32_t left, top, right, bottom;
};

std::uint16_t RegisterClassEx(const WindowClass* windowClass);  // 0 on failure
HWND CreateWindowEx(std::uint32_t exStyle, const char* className, const char* title, std::uint32_t style,
                    std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, HWND parent,
                    void* menu, Instance instance, void* parameter);
bool SetWindowText(HWND window, const char* title);
bool MoveWindow(HWND window, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                bool repaint);
bool ShowWindow(HWND window, int command);        // returns whether it was visible before
int ShowCursor(bool show);                        // the display counter after the change; visible at >= 0
void* LoadIcon(Instance instance, int resource);  // this executable carries no icons: null

bool PeekMessage(Message* message, HWND window, std::uint32_t first, std::uint32_t last,
                 std::uint32_t remove);
bool TranslateMessage(const Message* message);
LRESULT DispatchMessage(const Message* message);
LRESULT DefWindowProc(HWND window, std::uint32_t message, WPARAM wParam, LPARAM lParam);
bool PostMessage(HWND window, std::uint32_t message, WPARAM wParam, LPARAM lParam);
void* BeginPaint(HWND window, PaintStruct* paint);
bool EndPaint(HWND window, const PaintStruct* paint);

// For hosts: the application's top-level window (the last one created), and focus changes.
HWND MainWindow();
// Posts WM_ACTIVATE. Losing focus takes the display away once that message has been
// dispatched, so the window procedure can save what it needs first.
void PostFocusChange(bool active);
// The display installs what losing focus does to it; the window system only knows when.
void SetDisplayLossHandler(void (*handler)());

// For tests: what the window system did.
struct WindowInfo {
    bool exists;
    bool visible;
    bool maximised;
    char title[64];
    std::int32_t x, y, width, height;
    std::uint32_t style;
};
WindowInfo DescribeWindow(HWND window);
int CursorCounter();
int DefWindowProcCalls();
void ResetWindowSystem();  // forget every class, window and message

}  // namespace platform
