# Sound benchmarks: catching the tune against oggdec, and the mixer's cost per voice.
add_executable(quorvelt-sound-bench sound_bench.cpp)
target_link_libraries(quorvelt-sound-bench PRIVATE audio assets platform runtime)
