#pragma once
// The real host: SDL2's clock, sleep, events, message boxes, window and audio device.

namespace platform::sdl {

// Installs the SDL host. Video and audio start only when the run-time asks for them.
void Install();

}  // namespace platform::sdl
