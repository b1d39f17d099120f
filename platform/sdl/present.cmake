# Presenting frames: SDL's renderer with a GPU, the window surface and our scaler without.
list(APPEND PLATFORM_SDL_SOURCES sdl/sdl_present.cpp)
