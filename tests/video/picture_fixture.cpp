/*
 * Test helpers for picture decoding. Files and byte vectors are loaded into heap blocks sized
 * exactly to their contents. PNG data is decoded independently through libpng's high-level reader,
 * pulling from an in-memory cursor, and the result can be reordered into blue-green-red rows. Two
 * pictures can be compared row by row, with both dumped as PPM files at the first mismatch. PNG
 * data is built with libpng's writer into a growing byte vector, and BMP data is built by hand for
 * tests that need pictures with known bytes.
 */
#include "tests/video/picture_fixture.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/run_folder.h"

// Opening at the end makes tellg report the file size. The read then seeks back to the start and
// fills one block of that size.
FileBytes ReadFileBytes(const std::string& path) {
    FileBytes file;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return file;
    file.size = static_cast<std::size_t>(in.tellg());
    file.data.reset(new std::uint8_t[file.size]);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(file.data.get()), static_cast<std::streamsize>(file.size));
    // A failed or short read is replaced by a default FileBytes, so the caller sees null data and
    // size 0 rather than a partly filled block.
    if (!in) file = FileBytes{};
    return file;
}

// new[] of zero elements still returns a unique non-null pointer, so an empty vector gives
// non-null data with size 0.
FileBytes ExactCopy(const std::vector<std::uint8_t>& bytes) {
    FileBytes copy;
    copy.size = bytes.size();
    copy.data.reset(new std::uint8_t[copy.size]);
    std::copy(bytes.begin(), bytes.end(), copy.data.get());
    return copy;
}

// A name is kept only when its last suffix.size() characters equal suffix, compared
// case-sensitively; shorter names are skipped. Sorting gives the tests a stable order from run to
// run.
std::vector<std::string> FilesIn(const std::string& folder, const std::string& suffix) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string CorpusPath(const std::string& relative) { return std::string(CORPORA_DIR) + "/" + relative; }

namespace {

// Cursor over bytes owned by the caller; ReadReference keeps offset at or below size.
struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;
};

// libpng read callback. Because offset never passes size, size - offset cannot wrap. A request for
// more than remains calls png_error, which longjmps back to ReadReferenceRows before any byte past
// the end is copied.
void ReadReference(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->offset) png_error(png, "short");
    std::memcpy(out, reader->data + reader->offset, count);
    reader->offset += count;
}

// Kept apart from the Pixels it fills: nothing with a destructor lives across setjmp.
bool ReadReferenceRows(png_structp png, png_infop info, MemoryReader* reader) {
    // setjmp returns nonzero when png_error jumps here, so any libpng failure becomes a false
    // return.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, reader, ReadReference);
    // The whole picture is read into rows owned by info. These rows are freed by
    // png_destroy_read_struct in the caller, so they must be copied out before that call.
    png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16, nullptr);
    return true;
}

}  // namespace

// On any failure the result keeps width, height and channels at 0 with no bytes. On success each
// row is copied without padding: rowBytes = width * channels, so a 32-pixel grey+alpha picture
// gives 64 bytes per row.
Pixels ReadPngReference(const std::uint8_t* data, std::size_t size) {
    Pixels pixels;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{data, size, 0};
    if (ReadReferenceRows(png, info, &reader)) {
        pixels.width = static_cast<std::int32_t>(png_get_image_width(png, info));
        pixels.height = static_cast<std::int32_t>(png_get_image_height(png, info));
        pixels.channels = png_get_channels(png, info);
        png_bytepp rows = png_get_rows(png, info);
        std::size_t rowBytes =
            static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.channels);
        for (std::int32_t y = 0; y < pixels.height; ++y)
            pixels.bytes.insert(pixels.bytes.end(), rows[y], rows[y] + rowBytes);
    }
    // Frees the row memory that png_read_png allocated, after the copy above.
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels;
}

// Steps through the reference one pixel (channels bytes) at a time. With one or two channels the
// grey sample fills blue, green and red. Alpha is the last channel when there are two or four,
// else 255. For example, grey+alpha {77, 200} gives {77, 77, 77, 200} with withAlpha and {77, 77,
// 77} without. A failed reference with no bytes gives no bytes.
Pixels ToBgr(const Pixels& reference, bool withAlpha) {
    Pixels out;
    out.width = reference.width;
    out.height = reference.height;
    out.channels = withAlpha ? 4 : 3;
    bool grey = reference.channels <= 2;
    bool hasAlpha = reference.channels == 2 || reference.channels == 4;
    for (std::size_t i = 0; i < reference.bytes.size(); i += static_cast<std::size_t>(reference.channels)) {
        const std::uint8_t* p = &reference.bytes[i];
        std::uint8_t red = p[0];
        std::uint8_t green = grey ? p[0] : p[1];
        std::uint8_t blue = grey ? p[0] : p[2];
        out.bytes.insert(out.bytes.end(), {blue, green, red});
        if (withAlpha) out.bytes.push_back(hasAlpha ? p[reference.channels - 1] : 255);
    }
    return out;
}

namespace {

// A portable pixmap (red, green, blue) of the picture, for looking at a failure.
void WritePpm(const std::string& path, const std::uint8_t* pixels, std::size_t stride, std::int32_t width,
              std::int32_t height, std::int32_t bytesPerPixel) {
    std::ofstream out(path, std::ios::binary);
    // Binary PPM header: magic, size, then the maximum sample value.
    out << "P6\n" << width << " " << height << "\n255\n";
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint8_t* p =
                pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x * bytesPerPixel);
            // Bytes 2, 1, 0 of a stored BGR pixel become R, G, B; any fourth byte is ignored. With
            // fewer than three bytes per pixel, byte 0 is written three times as grey.
            char rgb[3] = {static_cast<char>(p[bytesPerPixel >= 3 ? 2 : 0]),
                           static_cast<char>(p[bytesPerPixel >= 3 ? 1 : 0]), static_cast<char>(p[0])};
            out.write(rgb, 3);
        }
    }
}

// Turns the test name into a single file name, so '/' cannot make a subfolder.
std::string SafeName(std::string name) {
    for (char& c : name)
        if (c == '/' || c == ' ') c = '_';
    return name;
}

}  // namespace

// Only width * bytesPerPixel bytes of each row are compared, so any stride padding is ignored. The
// scan stops at the first differing row and reports a single failure per call.
void ExpectSamePixels(const std::string& name, const std::uint8_t* actual, std::size_t actualStride,
                      const std::uint8_t* expected, std::size_t expectedStride, std::int32_t width,
                      std::int32_t height, std::int32_t bytesPerPixel) {
    std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* a = actual + static_cast<std::size_t>(y) * actualStride;
        const std::uint8_t* e = expected + static_cast<std::size_t>(y) * expectedStride;
        if (std::memcmp(a, e, rowBytes) == 0) continue;
        std::size_t i = 0;
        while (a[i] == e[i]) ++i;
        // The byte offset splits into a pixel and a byte within it: with 3 bytes per pixel, i = 7
        // is pixel 2, byte 1.
        std::size_t x = i / static_cast<std::size_t>(bytesPerPixel);
        std::string base = (CurrentTestFolder() / SafeName(name)).string();
        WritePpm(base + "-actual.ppm", actual, actualStride, width, height, bytesPerPixel);
        WritePpm(base + "-expected.ppm", expected, expectedStride, width, height, bytesPerPixel);
        ADD_FAILURE() << name << ": first difference at pixel (" << x << ", " << y << "), byte "
                      << i % static_cast<std::size_t>(bytesPerPixel) << ": " << int{a[i]} << " instead of "
                      << int{e[i]} << "; pictures written to " << base << "-*.ppm";
        return;
    }
}

namespace {

// libpng write callback: appends each block to the vector given as the io pointer. NoFlush has
// nothing to do because nothing is buffered outside that vector.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

}  // namespace

std::vector<std::uint8_t> MakePng(const PngFixture& f) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(f.width), static_cast<png_uint_32>(f.height), f.bitDepth,
                 f.colourType, f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Palette bytes are taken three at a time; one or two leftover bytes are dropped.
    for (std::size_t i = 0; i + 2 < f.palette.size(); i += 3)
        palette.push_back(png_color{f.palette[i], f.palette[i + 1], f.palette[i + 2]});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!f.paletteAlpha.empty())
        png_set_tRNS(png, info, f.paletteAlpha.data(), static_cast<int>(f.paletteAlpha.size()), nullptr);
    // A negative transparentGrey means no grey tRNS chunk is written.
    if (f.transparentGrey >= 0) {
        png_color_16 grey{};
        grey.gray = static_cast<png_uint_16>(f.transparentGrey);
        png_set_tRNS(png, info, nullptr, 0, &grey);
    }
    png_write_info(png, info);
    // Row length follows from the header: 2 pixels of 4-bit grey give 1 byte, and 1 pixel of
    // 16-bit RGB gives 6. samples must hold at least height such rows.
    std::size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows;
    // png_write_image takes non-const row pointers, so the rows point into a copy rather than into
    // the const fixture.
    std::vector<std::uint8_t> samples = f.samples;
    for (std::int32_t y = 0; y < f.height; ++y)
        rows.push_back(samples.data() + static_cast<std::size_t>(y) * rowBytes);
    // For an interlaced picture, png_write_image sets up the passes itself, so samples stay in
    // plain row order.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

namespace {

// Little-endian: 0x1234 stores 0x34 at `at` and 0x12 after it.
void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Low half first: 0x00010203 becomes bytes 03 02 01 00.
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    Put16(out, at, value & 0xFFFF);
    Put16(out, at + 2, value >> 16);
}

}  // namespace

// The 14-byte file header plus the 40-byte information header make 54 bytes, followed by the
// colour table, so a 16-byte table puts the pixels at offset 70. Fields not set here, from byte 38
// to 53, stay zero from the vector's construction. A negative height is stored as its
// two's-complement bit pattern.
std::vector<std::uint8_t> MakeBmp(const BmpFixture& f) {
    std::size_t offset = 54 + f.colourTable.size();
    std::vector<std::uint8_t> out(offset);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<std::uint32_t>(offset + f.pixels.size()));
    Put32(out, 10, static_cast<std::uint32_t>(offset));
    Put32(out, 14, 40);
    Put32(out, 18, static_cast<std::uint32_t>(f.width));
    Put32(out, 22, static_cast<std::uint32_t>(f.height));
    Put16(out, 26, 1);
    Put16(out, 28, f.bitsPerPixel);
    Put32(out, 30, f.compression);
    Put32(out, 34, static_cast<std::uint32_t>(f.pixels.size()));
    std::copy(f.colourTable.begin(), f.colourTable.end(), out.begin() + 54);
    out.insert(out.end(), f.pixels.begin(), f.pixels.end());
    return out;
}
