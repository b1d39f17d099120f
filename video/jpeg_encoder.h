#pragma once
// The JPEG image encoder plug-in (libjpeg), tag "JPEG".
#include <cstdint>

// Registers the encoder with the encoder list on the first call; returns 1.
std::int32_t UseJPEGImageEncoder();

// One output scanline: width blue, green, red pixels become red, green, blue.
void JpegScanline(const std::uint8_t* source, std::uint8_t* scanline, std::int32_t width);
