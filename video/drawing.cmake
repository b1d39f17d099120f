# 2D drawing and images.
list(APPEND VIDEO_SOURCES image.cpp drawing.cpp)
