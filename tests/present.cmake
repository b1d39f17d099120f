# The demo's picture on an X server without direct rendering, against the scaler.
list(APPEND TOOLS_TEST_SOURCES tools/demo_present_test.cpp)
