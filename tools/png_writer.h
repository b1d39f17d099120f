#pragma once
// Writes 0x00RRGGBB pixels, top row first, as an 8-bit RGB PNG.
#include <cstdint>
#include <string>

bool WritePng(const std::string& path, const std::uint32_t* pixels, std::int32_t width, std::int32_t height);
