# 3D: the device, the software rasteriser with its exact rules, span kernels (SSE2 always,
# AVX2 chosen at run time) and the keyed-texel span cache, and the plain reference rasteriser.
list(APPEND PLATFORM_SOURCES
  direct3d.cpp
  raster_clip.cpp
  raster_rules.cpp
  rasterizer.cpp
  raster_spans.cpp
  raster_spans_avx2.cpp
  reference_rasterizer.cpp
  texture_spans.cpp
)
