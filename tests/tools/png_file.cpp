/*
 * Decodes a PNG with libpng's simplified API into 0x00RRGGBB pixels, and returns an empty Image
 * when opening or decoding fails.
 */
#include "tests/tools/png_file.h"

#include <png.h>

#include <cstring>

Image ReadPngFile(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> pixels(std::size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    // Clearing the top byte drops alpha, so pixels compare by colour alone.
    for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
    return {int(image.width), int(image.height), std::move(pixels)};
}
