#pragma once
// The pictures and the tune, stored in the program. Each is the exact bytes of its file.
#include <cstddef>

extern const unsigned char LogoImage[];  // PNG, 800x136, magenta 0xFF00FF transparent
extern const std::size_t LogoImageSize;
extern const unsigned char BackgroundImage[];  // PNG, 800x600
extern const std::size_t BackgroundImageSize;
extern const unsigned char StagePicture1[];  // BMP, 640x640, 24-bit, bottom-up
extern const std::size_t StagePicture1Size;
extern const unsigned char StagePicture2[];
extern const std::size_t StagePicture2Size;
extern const unsigned char StagePicture3[];
extern const std::size_t StagePicture3Size;
extern const unsigned char MusicStream[];  // Ogg Vorbis, stereo 44,100 Hz
extern const std::size_t MusicStreamSize;
