#pragma once
// Colour-keyed copies of one row of pixels, the inner loop of keyed surface blits: a source
// pixel whose significant bits (mask) lie in [low, low + span] leaves its destination pixel as
// it was; every other pixel is copied whole.
#include <cstdint>

namespace platform {

// Takes the fastest way the row allows: four 32-bit pixels at a time for a single key value.
void CopyKeyedRow(std::uint8_t* to, const std::uint8_t* from, std::int32_t width, std::uint32_t bytesPerPixel,
                  std::uint32_t mask, std::uint32_t low, std::uint32_t span);
// One pixel at a time, for any pixel size: the plain loop the fast ways must match.
void CopyKeyedRowByPixel(std::uint8_t* to, const std::uint8_t* from, std::int32_t width,
                         std::uint32_t bytesPerPixel, std::uint32_t mask, std::uint32_t low,
                         std::uint32_t span);

}  // namespace platform
