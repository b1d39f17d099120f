# Sound: the back end and mixer, the sound layer and its decoders.
list(APPEND PLATFORM_TEST_SOURCES
  platform/sound/direct_sound_test.cpp
  platform/sound/mixer_test.cpp
)
list(APPEND AUDIO_TEST_SOURCES
  audio/ogg_decoder_test.cpp
  audio/sound_decoder_test.cpp
  audio/sound_test.cpp
)
list(APPEND TEST_PRIVATE_LIBS audio assets PkgConfig::VORBISFILE)
