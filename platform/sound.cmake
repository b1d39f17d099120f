# Sound: the back end, the software mixer and the headless output.
list(APPEND PLATFORM_SOURCES
  direct_sound.cpp
  headless_audio.cpp
  mixer.cpp
)
