# The sound-output benchmark's counter; tools/pulse-gap-bench.sh captures through a
# PulseAudio null sink and feeds it. Not a test.
add_executable(quorvelt-gap-count gap_count.cpp)
