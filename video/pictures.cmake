# Image decoder and encoder lists, their PNG and JPEG plug-ins, and sprite picture conversion.
list(APPEND VIDEO_SOURCES
  bmp_expand.cpp
  bmp_header.cpp
  image_decoder.cpp
  jpeg_encoder.cpp
  png_decoder.cpp
  sprite_picture.cpp
  sprite_pixel_copy.cpp
)
list(APPEND VIDEO_PRIVATE_LIBS PNG::PNG JPEG::JPEG)
