/*
 * Turns 0x00RRGGBB pixels into packed 8-bit RGB rows and writes them as a PNG through libpng.
 * WritePng builds the byte buffer and its row pointers, opens the file, and hands them to
 * WriteRows, which does all libpng work and returns false if libpng reports an error. The file is
 * closed whatever WriteRows returns.
 */
#include "tools/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace {

// libpng reports errors by longjmp: nothing with a destructor lives in here.
bool WriteRows(std::FILE* file, png_bytep* rows, std::int32_t width, std::int32_t height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when libpng jumps back after an error in a later call; both structs
    // are then destroyed here.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 3);  // frames are many; speed over size
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePng(const std::string& path, const std::uint32_t* pixels, std::int32_t width, std::int32_t height) {
    // Three bytes per pixel, all rows in one buffer that the row pointers index into.
    std::vector<png_byte> bytes(std::size_t(width) * height * 3);
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y) {
        rows[y] = bytes.data() + std::size_t(y) * width * 3;
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint32_t p = pixels[std::size_t(y) * width + x];
            // For 0x00123456 the row gets 0x12, 0x34, 0x56; the top byte is dropped.
            rows[y][3 * x] = png_byte(p >> 16);
            rows[y][3 * x + 1] = png_byte(p >> 8);
            rows[y][3 * x + 2] = png_byte(p);
        }
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = WriteRows(file, rows.data(), width, height);
    // A failed close also counts as failure, since buffered bytes may not have reached the file.
    return std::fclose(file) == 0 && written;
}
