#pragma once
// The SDL host's display: a desktop-fullscreen window presenting the flip chain's front
// buffer through a streaming texture, scaled with its aspect ratio kept.
#include "platform/host/host.h"

namespace platform::sdl {

bool StartVideo();  // false (reason in LastError()) when there is no display
void ShowWindow(bool visible, const char* title);
void ShowCursor(bool visible);
bool SetDisplayMode(const DisplayMode& mode);
void RestoreDisplayMode();
DisplayFormat Format(std::int32_t bitsPerPixel);
void Present(const Surface& frame);
void StopVideo();

}  // namespace platform::sdl
