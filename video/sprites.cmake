list(APPEND VIDEO_SOURCES
  sprite.cpp
)
