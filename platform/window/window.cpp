/*
 * Keeps windows, registered classes and one message queue in a file-local WindowSystem.
 * RegisterClassEx records the procedure that CreateWindowEx copies into each new window. The last
 * window created is the main window, and only it is mirrored to the host when its title or
 * visibility changes. PostMessage and PostFocusChange append to the queue, and PeekMessage polls
 * the host and then scans the queue oldest first. DispatchMessage calls the window's procedure,
 * then runs the display loss handler for a focus-loss message. Calls that act on a window check
 * its handle against the owned windows first.
 */
#include "platform/window/window.h"

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace platform {

struct Window {
    WndProc procedure;
    std::uint32_t style;
    std::string title;
    std::int32_t x, y, width, height;
    bool visible;
    bool maximised;
};

namespace {

struct ClassEntry {
    std::string name;
    WindowClass record;
};

// Held in one value so ResetWindowSystem can start over by assigning a fresh one; the display loss
// handler lives outside it and survives a reset.
struct WindowSystem {
    std::vector<ClassEntry> classes;
    std::vector<std::unique_ptr<Window>> windows;
    std::deque<Message> queue;
    // Starts at 0, so the cursor shows; one ShowCursor(false) makes it -1 and hides it.
    int cursorCounter = 0;
    int defWindowProcCalls = 0;
    // Only its address is used, as the device context BeginPaint hands out.
    int paintTag = 0;
};
WindowSystem system;
void (*loseDisplay)() = nullptr;

void TakeDisplayAway() {
    if (loseDisplay) loseDisplay();
}

const ClassEntry* FindClass(const char* name) {
    for (const ClassEntry& entry : system.classes) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

bool Exists(HWND window) {
    for (const auto& w : system.windows) {
        if (w.get() == window) return true;
    }
    return false;
}

// Creating another window moves the mirroring to that window.
void Mirror(HWND window) {
    if (window == MainWindow()) CurrentHost().showWindow(window->visible, window->title.c_str());
}

}  // namespace

std::uint16_t RegisterClassEx(const WindowClass* windowClass) {
    if (!windowClass || windowClass->size != kWindowClassSize || !windowClass->className ||
        !windowClass->procedure || FindClass(windowClass->className)) {
        return 0;
    }
    system.classes.push_back({windowClass->className, *windowClass});
    // 0xC000 plus the class count: the first class gets 0xC001, so success is never 0.
    return static_cast<std::uint16_t>(0xC000 + system.classes.size());
}

HWND CreateWindowEx(std::uint32_t, const char* className, const char* title, std::uint32_t style,
                    std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, HWND, void*,
                    Instance, void*) {
    // Only class name, title, style and geometry are used; a null title becomes empty and the
    // window starts hidden.
    const ClassEntry* entry = className ? FindClass(className) : nullptr;
    if (!entry) return nullptr;
    auto window = std::make_unique<Window>(
        Window{entry->record.procedure, style, title ? title : "", x, y, width, height, false, false});
    system.windows.push_back(std::move(window));
    return system.windows.back().get();
}

bool SetWindowText(HWND window, const char* title) {
    if (!Exists(window)) return false;
    window->title = title ? title : "";
    Mirror(window);
    return true;
}

bool MoveWindow(HWND window, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, bool) {
    if (!Exists(window)) return false;
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    return true;
}

bool ShowWindow(HWND window, int command) {
    if (!Exists(window)) return false;
    bool wasVisible = window->visible;
    // Any command but SW_HIDE shows the window; a later plain show clears maximised.
    window->visible = command != SW_HIDE;
    window->maximised = command == SW_SHOWMAXIMIZED;
    Mirror(window);
    return wasVisible;
}

int ShowCursor(bool show) {
    system.cursorCounter += show ? 1 : -1;
    CurrentHost().showCursor(system.cursorCounter >= 0);
    return system.cursorCounter;
}

void* LoadIcon(Instance, int) { return nullptr; }

bool PeekMessage(Message* message, HWND window, std::uint32_t first, std::uint32_t last,
                 std::uint32_t remove) {
    CurrentHost().pollEvents();
    for (auto it = system.queue.begin(); it != system.queue.end(); ++it) {
        bool windowMatches = !window || it->window == window;
        // first and last both 0 match every message; otherwise the range is inclusive.
        bool inRange = (first == 0 && last == 0) || (it->message >= first && it->message <= last);
        if (!windowMatches || !inRange) continue;
        *message = *it;
        // The function returns right after erasing, so the invalidated iterator is never used;
        // without PM_REMOVE the same message is found again next time.
        if (remove & PM_REMOVE) system.queue.erase(it);
        return true;
    }
    return false;
}

bool TranslateMessage(const Message*) { return false; }  // no character messages are needed

LRESULT DispatchMessage(const Message* message) {
    if (!Exists(message->window)) return 0;
    LRESULT result =
        message->window->procedure(message->window, message->message, message->wParam, message->lParam);
    // Runs after the procedure returns, so the procedure handles WM_ACTIVATE while the display is
    // still there; a message for an unknown window returns earlier and skips this step.
    if (message->losesDisplay) TakeDisplayAway();
    return result;
}

LRESULT DefWindowProc(HWND, std::uint32_t, WPARAM, LPARAM) {
    ++system.defWindowProcCalls;
    return 0;
}

bool PostMessage(HWND window, std::uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (!Exists(window)) return false;
    system.queue.push_back({window, message, wParam, lParam, CurrentHost().tickCount(), false});
    return true;
}

void* BeginPaint(HWND window, PaintStruct* paint) {
    if (!Exists(window) || !paint) return nullptr;
    *paint = PaintStruct{&system.paintTag, false, 0, 0, window->width, window->height};
    return paint->dc;
}

bool EndPaint(HWND window, const PaintStruct*) { return Exists(window); }

HWND MainWindow() { return system.windows.empty() ? nullptr : system.windows.back().get(); }

void SetDisplayLossHandler(void (*handler)()) { loseDisplay = handler; }

void PostFocusChange(bool active) {
    HWND window = MainWindow();
    // With no window nothing can carry the message, so losing focus takes the display away at once
    // and gaining it does nothing.
    if (!window) {
        if (!active) TakeDisplayAway();
        return;
    }
    PostMessage(window, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
    // The window exists, so PostMessage appended and back() is this message.
    system.queue.back().losesDisplay = !active;
}

WindowInfo DescribeWindow(HWND window) {
    WindowInfo info{};
    if (!Exists(window)) return info;
    info.exists = true;
    info.visible = window->visible;
    info.maximised = window->maximised;
    // At most 63 characters are copied; the zero-initialised info keeps the terminator.
    std::strncpy(info.title, window->title.c_str(), sizeof info.title - 1);
    info.x = window->x;
    info.y = window->y;
    info.width = window->width;
    info.height = window->height;
    info.style = window->style;
    return info;
}

int CursorCounter() { return system.cursorCounter; }

int DefWindowProcCalls() { return system.defWindowProcCalls; }

void ResetWindowSystem() { system = WindowSystem{}; }

}  // namespace platform
