# Sound device and sounds, sound decoders, the Ogg Vorbis plug-in.
list(APPEND AUDIO_SOURCES
  ogg_decoder.cpp
  sound.cpp
  sound_decoder.cpp
)
list(APPEND AUDIO_PRIVATE_LIBS PkgConfig::VORBISFILE)
