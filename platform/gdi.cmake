# 2D drawing: lines and rectangles, block copies.
list(APPEND PLATFORM_SOURCES
  gdi_blit.cpp
  gdi_shapes.cpp
)
