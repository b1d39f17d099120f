# Sounds caught from arbitrary bytes: the WAVE reader, the Ogg Vorbis plug-in and the mixer.
quorvelt_fuzzer(sound_fuzz sound_fuzz.cpp audio assets platform runtime)
