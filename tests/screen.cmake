# Screen, window, event pump, keyboard and sprites.
list(APPEND RUNTIME_TEST_SOURCES
  runtime/event_pump_test.cpp
  runtime/keyboard_test.cpp
)
list(APPEND VIDEO_TEST_SOURCES
  video/screen_test.cpp
  video/sprite_test.cpp
)
