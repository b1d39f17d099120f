# The SDL host's own pieces beside its display and sound.
list(APPEND PLATFORM_SDL_SOURCES sdl/host_log.cpp sdl/stop_signals.cpp sdl/video_driver.cpp)
