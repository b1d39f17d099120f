#pragma once
// The real host: SDL2's clock, sleep, events, message boxes, window and audio device.

namespace platform::sdl {

struct HostOptions {
    bool window = false;  // open the screen in a resizable window instead of full screen
};

// Installs the SDL host and takes over Ctrl+C and SIGTERM. Video and audio start only when
// the run-time asks for them.
void Install(const HostOptions& options = {});

}  // namespace platform::sdl
