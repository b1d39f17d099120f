# The presenting scaler: bilinear, aspect kept, SSE2 always and AVX2 chosen at run time.
list(APPEND PLATFORM_SOURCES scaler.cpp scaler_avx2.cpp)
