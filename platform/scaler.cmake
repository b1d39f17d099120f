# The presenting scaler: bilinear, aspect kept, SSE2 always and AVX2 chosen at run time
# (not in WebAssembly, whose SIMD is 128 bits wide).
list(APPEND PLATFORM_SOURCES scaler.cpp)
if(NOT EMSCRIPTEN)
  list(APPEND PLATFORM_SOURCES scaler_avx2.cpp)
endif()
