#pragma once
// The PNG image decoder plug-in (libpng). Pictures come out as 8-bit blue, green, red rows, with
// alpha after them for the colour types that carry an alpha channel.
#include <cstdint>

struct ImageDecoder;

// Registers the decoder with the decoder list; later calls do nothing.
void UsePNGImageDecoder();
const ImageDecoder* PNGImageDecoder();  // the plug-in's record

// For tests: read structures created so far, and whether a picture is open (structures alive).
std::uint32_t PNGReadStructsCreated();
bool PNGDecoderHoldsPicture();
