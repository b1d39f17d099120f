# 2D drawing: the graphics stand-in's drawing operations, the drawing and image libraries,
# and the colour band built on them.
list(APPEND PLATFORM_TEST_SOURCES
  platform/gdi_paths_test.cpp
  platform/gdi_test.cpp
  platform/pixel_format_test.cpp
  platform/surface_rows_test.cpp
)
list(APPEND VIDEO_TEST_SOURCES video/drawing_test.cpp video/image_test.cpp)
list(APPEND DEMO_TEST_SOURCES demo/colour_band_test.cpp)
