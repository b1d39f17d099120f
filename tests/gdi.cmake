# 2D drawing: the graphics stand-in's drawing operations, the drawing and image libraries,
# and the colour band built on them.
list(APPEND PLATFORM_TEST_SOURCES platform/gdi/gdi_test.cpp)
list(APPEND VIDEO_TEST_SOURCES video/drawing_test.cpp video/image_test.cpp)
list(APPEND DEMO_TEST_SOURCES demo/colour_band_test.cpp)
