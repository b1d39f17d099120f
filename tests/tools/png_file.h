#pragma once
// Reads a PNG file through libpng's simplified API (independent of the run-time's decoder).
#include <cstdint>
#include <string>
#include <vector>

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top row first
    std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

Image ReadPngFile(const std::string& path);  // empty on failure
