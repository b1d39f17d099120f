# Reading and converting the embedded pictures, timed.
add_executable(quorvelt-picture-bench picture_bench.cpp)
target_link_libraries(quorvelt-picture-bench PRIVATE video assets platform runtime)
