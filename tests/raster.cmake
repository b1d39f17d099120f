# 3D: the rasteriser's rules, the fast rasteriser against the reference, and 3D sprites.
list(APPEND PLATFORM_TEST_SOURCES
  platform/raster/direct3d_test.cpp
  platform/raster/rasterizer_equivalence_test.cpp
  platform/raster/rasterizer_test.cpp
)
list(APPEND VIDEO_TEST_SOURCES
  video/sprite3d_test.cpp
)
