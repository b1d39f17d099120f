# The rasteriser benchmark: the demo's worst frame against SDL2's software renderer, the
# reference rasteriser and a memset floor, and (--demo) the real demo's frames. Not a test;
# run it by hand on an optimised build.
add_executable(quorvelt-bench bench.cpp demo_bench.cpp)
target_link_libraries(quorvelt-bench PRIVATE demo_core video platform runtime SDL2::SDL2)
