#pragma once
// The SDL host's display: a desktop-fullscreen (or resizable) window presenting the flip chain's front
// buffer (sdl_present.h), scaled with its aspect ratio kept.
#include "platform/host/host.h"

namespace platform::sdl {

bool StartVideo();                // false (reason in LastError()) when there is no display
void StartInWindow(bool window);  // before the screen opens: a resizable window of the mode's size
bool Windowed();
void ToggleFullScreen();  // between full screen and the window, keeping every surface
void ShowWindow(bool visible, const char* title);
void ShowCursor(bool visible);
bool SetDisplayMode(const DisplayMode& mode);
void RestoreDisplayMode();
DisplayFormat Format(std::int32_t bitsPerPixel);
void Present(const Surface& frame);
void StopVideo();

}  // namespace platform::sdl
