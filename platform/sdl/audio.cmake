# Sound output through SDL's audio callback.
list(APPEND PLATFORM_SDL_SOURCES sdl/sdl_audio.cpp)
