# Sprite pictures read from arbitrary bytes: the BMP reader and the PNG decoder.
quorvelt_fuzzer(picture_fuzz picture_fuzz.cpp video platform runtime)
