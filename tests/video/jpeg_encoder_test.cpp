/*
 * These tests cover the JPEG encoder, which UseJPEGImageEncoder registers and EncodeImage reaches
 * with the tag "JPEG". Each test saves a file into a RunFolder and reads it back with libjpeg. The
 * read-back checks the quality mapping through the DC quantiser, the order of the rows and the
 * swap of blue-green-red into red-green-blue. The failure cases check the error messages.
 * Decompress escapes through longjmp on any libjpeg error, so a broken file gives ok = false
 * instead of ending the process.
 */
#include "video/jpeg_encoder.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "platform/core/error.h"
#include "tests/run_folder.h"
#include "video/image_decoder.h"

namespace {

// Reading the file back with libjpeg: its first luminance quantisation value and its pixels.
struct ReadBack {
    bool ok = false;
    int width = 0;
    int height = 0;
    int dcQuantiser = 0;
    std::vector<std::uint8_t> rgb;
};

struct Reader {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    std::jmp_buf escape;
};

// client_data points back to the Reader, so the error handler can jump to that Reader's escape
// buffer.
void ReaderError(j_common_ptr info) { std::longjmp(static_cast<Reader*>(info->client_data)->escape, 1); }

// The output goes through references, so what was read before a longjmp survives it.
bool Decompress(Reader& r, std::FILE* file, ReadBack& out, std::vector<std::uint8_t>& rgb) {
    if (setjmp(r.escape)) return false;
    jpeg_create_decompress(&r.info);
    jpeg_stdio_src(&r.info, file);
    jpeg_read_header(&r.info, TRUE);
    // The quantisation table is read after the header and before decompression starts.
    out.dcQuantiser = r.info.quant_tbl_ptrs[0]->quantval[0];
    r.info.out_color_space = JCS_RGB;
    // Plain upsampling copies the chroma samples instead of interpolating them.
    r.info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&r.info);
    out.width = static_cast<int>(r.info.output_width);
    out.height = static_cast<int>(r.info.output_height);
    rgb.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3);
    while (r.info.output_scanline < r.info.output_height) {
        JSAMPROW row = rgb.data() + static_cast<std::size_t>(r.info.output_scanline) *
                                        static_cast<std::size_t>(out.width) * 3;
        jpeg_read_scanlines(&r.info, &row, 1);
    }
    jpeg_finish_decompress(&r.info);
    return true;
}

ReadBack ReadJpeg(const std::string& path) {
    ReadBack out;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return out;
    Reader r{};
    // The error manager has to be installed before jpeg_create_decompress, and error_exit is
    // swapped so errors reach ReaderError. The decompressor is destroyed whether Decompress
    // succeeded or not.
    r.info.err = jpeg_std_error(&r.errors);
    r.errors.error_exit = ReaderError;
    r.info.client_data = &r;
    std::vector<std::uint8_t> rgb;
    out.ok = Decompress(r, file, out, rgb);
    out.rgb = std::move(rgb);
    jpeg_destroy_decompress(&r.info);
    std::fclose(file);
    return out;
}

std::int32_t Save(const std::string& path, const std::vector<std::uint8_t>& pixels, std::int32_t width,
                  std::int32_t height, std::int32_t pitch, std::int32_t quality) {
    EXPECT_EQ(UseJPEGImageEncoder(), 1) << "every use answers 1, the first and the ones after it";
    return EncodeImage(path.c_str(), pixels.data(), ImageTag("JPEG"), width, height, pitch, quality);
}

TEST(JpegEncoder, ScanlinesTurnBlueGreenRedIntoRedGreenBlue) {
    const std::uint8_t source[6] = {10, 20, 30, 40, 50, 60};
    std::uint8_t scanline[6] = {};
    // Bytes 0 and 2 of each 3-byte pixel swap places, and the middle byte stays put.
    JpegScanline(source, scanline, 2);
    EXPECT_EQ(std::vector<std::uint8_t>(scanline, scanline + 6),
              (std::vector<std::uint8_t>{30, 20, 10, 60, 50, 40}));
}

// libjpeg scales its base luminance table (DC entry 16) by 5000 / q for q < 50 and 200 - 2q
// otherwise, rounds (16 * scale + 50) / 100 and keeps the result within 1..32767; q <= 0 counts as 1.
struct QualityCase {
    std::int32_t quality;
    int dcQuantiser;
};
constexpr QualityCase kQualities[] = {
    {5, 16},    // 50: scale 100
    {7, 10},    // 70: scale 60, (960 + 50) / 100
    {1, 80},    // 10: scale 500
    {12, 1},    // clamped to 10, so 100: scale 0, kept at 1
    {-3, 800},  // clamped to 0: scale 5000
};

// An 8x8 grey picture is enough, because only the quantisation table in the header is checked.
TEST(JpegEncoder, QualityIsClampedToZeroToTenAndScaledByTen) {
    std::vector<std::uint8_t> pixels(8 * 8 * 3, 128);
    RunFolder folder;
    for (const auto& c : kQualities) {
        SCOPED_TRACE(c.quality);
        std::string path = folder.File("quality" + std::to_string(c.quality) + ".jpg");
        ASSERT_EQ(Save(path, pixels, 8, 8, 24, c.quality), 1);
        ReadBack back = ReadJpeg(path);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.dcQuantiser, c.dcQuantiser);
    }
}

// The stored rows run bottom-up, so decoded row 2 should be red (200, 30, 10) and row 29 blue (20,
// 40, 200). The 4 padding bytes per row, at 0xEE, must never show up. Quality 10 maps to 100, so a
// tolerance of 6 is enough.
TEST(JpegEncoder, BottomUpBlueGreenRedRowsBecomeTheTopRowFirst) {
    // 32 x 32, rows padded to 100 bytes with junk; stored rows 0-15 (the bottom half) are blue
    // (bytes 200, 40, 20), stored rows 16-31 (the top half) red (bytes 10, 30, 200).
    const std::int32_t pitch = 100;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pitch) * 32, 0xEE);
    for (int row = 0; row < 32; ++row) {
        for (int x = 0; x < 32; ++x) {
            std::uint8_t* p = &pixels[static_cast<std::size_t>(row * pitch + x * 3)];
            bool top = row >= 16;
            p[0] = top ? 10 : 200;
            p[1] = top ? 30 : 40;
            p[2] = top ? 200 : 20;
        }
    }
    RunFolder folder;
    std::string path = folder.File("rows.jpg");
    ASSERT_EQ(Save(path, pixels, 32, 32, pitch, 10), 1);
    ReadBack back = ReadJpeg(path);
    ASSERT_TRUE(back.ok);
    ASSERT_EQ(back.width, 32);
    ASSERT_EQ(back.height, 32);
    auto near = [](int a, int b) { return std::abs(a - b) <= 6; };
    for (int y : {2, 29}) {
        SCOPED_TRACE(y);
        const std::uint8_t* p = &back.rgb[static_cast<std::size_t>(y * 32 + 16) * 3];
        int red = y < 16 ? 200 : 20, green = y < 16 ? 30 : 40, blue = y < 16 ? 10 : 200;
        EXPECT_TRUE(near(p[0], red) && near(p[1], green) && near(p[2], blue))
            << int{p[0]} << "," << int{p[1]} << "," << int{p[2]};
    }
}

struct FailingSave {
    const char* name;
    std::string path;
    std::int32_t width;
    std::int32_t pitch;
    const char* error;
};

// The encoder catches libjpeg's errors and returns 0 with a message. The write to /dev/full fails,
// 70000 is more than libjpeg's maximum width, and a pitch of 23 is less than 8 * 3 bytes.
TEST(JpegEncoder, FailuresReturnZeroAndTheProcessGoesOn) {
    RunFolder folder;
    const FailingSave cases[] = {
        {"folder that does not exist", "/nonexistent/folder/out.jpg", 8, 24, "JPEG: can't open the file"},
        {"device that is always full", "/dev/full", 8, 24, "JPEG: compression failed"},
        {"wider than libjpeg allows", folder.File("wide.jpg"), 70000, 210000, "JPEG: compression failed"},
        {"rows shorter than the width", folder.File("short.jpg"), 8, 23, "JPEG: bad picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(c.pitch) * 8, 90);
        platform::ClearError();
        EXPECT_EQ(Save(c.path, pixels, c.width, 8, c.pitch, 5), 0);
        EXPECT_STREQ(platform::LastError(), c.error);
    }
}

}  // namespace
