#pragma once
// The screen window, its window procedure and the message pump, and the activation protocol
// by which the screen learns that the user switched away and came back.
#include "platform/window/window.h"

extern platform::HWND ScreenWindow;  // the one top-level window; never destroyed
extern bool ScreenActive;            // true while the application has the display

using DeactivationHook = void (*)();
// Runs at most once per loss of the display, before the surfaces lose their contents.
void SetDeactivationHook(DeactivationHook hook);

// Creates the window class and the hidden 1x1 pop-up once; later calls report the earlier
// result. True when the window exists.
bool CreateScreenWindow();

platform::LRESULT ScreenWindowProc(platform::HWND window, std::uint32_t message, platform::WPARAM wParam,
                                   platform::LPARAM lParam);
void PumpMessages();  // dispatches every waiting message; never waits
