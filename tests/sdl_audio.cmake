# The SDL host's sound output, on SDL's dummy driver.
list(APPEND PLATFORM_TEST_SOURCES platform/sdl_audio_test.cpp)
