# Image decoders and encoders, BMP reading and sprite picture conversion, the embedded pictures.
list(APPEND VIDEO_TEST_SOURCES
  video/bmp_expand_test.cpp
  video/bmp_header_test.cpp
  video/embedded_pictures_test.cpp
  video/image_decoder_test.cpp
  video/jpeg_encoder_test.cpp
  video/picture_fixture.cpp
  video/png_decoder_test.cpp
  video/sprite_picture_test.cpp
  video/sprite_pixel_copy_test.cpp
)
list(APPEND TEST_PRIVATE_LIBS video assets PNG::PNG JPEG::JPEG)
