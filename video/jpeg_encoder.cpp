/*
 * Saves bottom-up 24-bit blue, green, red pictures as JPEG files through libjpeg, and registers
 * that saver under the tag JPEG. Save checks the arguments, opens the file and a one-row buffer,
 * fills a JpegSave record and hands it to Compress. Compress feeds rows top row first, after
 * JpegScanline reorders each one. Library errors jump back into Compress through ErrorExit, so
 * Save can still free the row and close the file.
 */
#include "video/jpeg_encoder.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "platform/core/error.h"
#include "video/image_decoder.h"

namespace {

// ErrorExit finds escape through info's client_data, which Save points at this record.
struct JpegSave {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    std::jmp_buf escape;
    std::FILE* file;
    const std::uint8_t* pixels;
    std::int32_t width;
    std::int32_t height;
    std::int32_t pitch;
    int quality;
    std::uint8_t* scanline;
};

// The library's own handler would end the process; give the error back to the save instead.
void ErrorExit(j_common_ptr info) { std::longjmp(static_cast<JpegSave*>(info->client_data)->escape, 1); }

// libjpeg's longjmp lands here. Nothing with a destructor may live in this frame.
bool Compress(JpegSave& job) {
    // setjmp returns nonzero only after ErrorExit's longjmp; the compressor is then destroyed
    // before the failure is reported.
    if (setjmp(job.escape)) {
        jpeg_destroy_compress(&job.info);
        return false;
    }
    jpeg_create_compress(&job.info);
    jpeg_stdio_dest(&job.info, job.file);
    job.info.image_width = static_cast<JDIMENSION>(job.width);
    job.info.image_height = static_cast<JDIMENSION>(job.height);
    // Three components a pixel in RGB order, which is why each row passes through JpegScanline
    // first.
    job.info.input_components = 3;
    job.info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&job.info);
    jpeg_set_quality(&job.info, job.quality, FALSE);
    jpeg_start_compress(&job.info, TRUE);
    JSAMPROW row = job.scanline;
    for (std::int32_t y = 0; y < job.height; ++y) {
        // Rows are stored bottom-up; the first scanline is the picture's top row.
        const std::uint8_t* source = job.pixels + static_cast<std::ptrdiff_t>(job.height - 1 - y) * job.pitch;
        JpegScanline(source, job.scanline, job.width);
        jpeg_write_scanlines(&job.info, &row, 1);
    }
    jpeg_finish_compress(&job.info);
    jpeg_destroy_compress(&job.info);
    return true;
}

std::int32_t Save(const char* path, const void* pixels, std::int32_t width, std::int32_t height,
                  std::int32_t pitch, std::int32_t quality) {
    // pitch / 3 < width refuses rows too short for 3 bytes a pixel, and any negative pitch: width
    // 10 needs pitch 30, and 29 gives 9.
    if (!path || !pixels || width <= 0 || height <= 0 || pitch / 3 < width)
        return platform::Fail("JPEG: bad picture");
    JpegSave job{};
    job.file = std::fopen(path, "wb");
    if (!job.file) return platform::Fail("JPEG: can't open the file");
    job.scanline = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(width) * 3));
    if (!job.scanline) {
        std::fclose(job.file);
        return platform::Fail("JPEG: out of memory");
    }
    job.pixels = static_cast<const std::uint8_t*>(pixels);
    job.width = width;
    job.height = height;
    job.pitch = pitch;
    // The 0 to 10 scale becomes a percentage: 7 gives 70, 15 is held at 100 and -2 at 0.
    job.quality = (quality < 0 ? 0 : quality > 10 ? 10 : quality) * 10;
    // The handlers are in place before Compress, so an error from its first library call already
    // jumps back.
    job.info.err = jpeg_std_error(&job.errors);
    job.errors.trace_level = -1;
    job.errors.error_exit = ErrorExit;
    job.info.client_data = &job;
    bool saved = Compress(job);
    std::free(job.scanline);
    // The file is closed even after a failed compression; a failed close alone still fails the
    // save.
    bool closed = std::fclose(job.file) == 0;
    if (!saved) return platform::Fail("JPEG: compression failed");
    return closed ? 1 : platform::Fail("JPEG: can't write the file");
}

const ImageEncoder jpegEncoder{ImageTag("JPEG"), Save};

}  // namespace

void JpegScanline(const std::uint8_t* source, std::uint8_t* scanline, std::int32_t width) {
    for (std::int32_t x = 0; x < width; ++x, source += 3, scanline += 3) {
        scanline[0] = source[2];
        scanline[1] = source[1];
        scanline[2] = source[0];
    }
}

std::int32_t UseJPEGImageEncoder() {
    // The static flag keeps repeated calls from adding the encoder twice; every call returns 1.
    static std::int32_t registered = 0;
    if (!registered) {
        registered = 1;
        RegisterImageEncoder(&jpegEncoder);
    }
    return registered;
}
