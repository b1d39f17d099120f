list(APPEND VIDEO_SOURCES sprite3d.cpp)
