# How the SDL host presents: software renderers known by name, and the demo's picture on an X
# server without direct rendering, against the scaler.
list(APPEND TOOLS_TEST_SOURCES tools/demo_present_test.cpp)
list(APPEND PLATFORM_TEST_SOURCES platform/sdl_present_test.cpp)
