#pragma once
// Which of SDL's video drivers put a picture in front of a person. Without a display SDL
// settles on one that shows nothing, and the demo would run unseen.
namespace platform::sdl {

// driver: the one SDL started; requested: SDL_VIDEODRIVER as the user set it, or null.
bool ShowsPicture(const char* driver, const char* requested);

}  // namespace platform::sdl
