#include "video/png_decoder.h"

#include <png.h>

#include <cstring>

#include "platform/core/error.h"
#include "video/image_decoder.h"

namespace {

// No side longer than a surface can be; libpng refuses such headers before any row is read.
constexpr png_uint_32 kMaxSide = 16384;

struct PngState {
    png_structp read;
    png_infop info;
    png_uint_32 width;
    png_uint_32 height;
    int bitDepth;
    int colourType;
    int interlace;
    const png_byte* cursor;  // memory source: next byte and bytes left before the bound
    std::size_t remaining;
    // Row output of one decode step.
    png_bytep buffer;
    std::int32_t pitch;
    std::size_t pixelBytes;
};

PngState state{};
std::uint32_t readStructsCreated = 0;

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngState*>(png_get_io_ptr(png));
    if (count > source->remaining) png_error(png, "read past the end of the data");
    std::memcpy(out, source->cursor, count);
    source->cursor += count;
    source->remaining -= count;
}

// Errors return to the guard quietly: a damaged picture is an ordinary failure here.
void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

void Release() {
    if (state.read) png_destroy_read_struct(&state.read, state.info ? &state.info : nullptr, nullptr);
    state.read = nullptr;
    state.info = nullptr;
}

// libpng's longjmp lands here. Nothing with a destructor may live in this frame.
bool Guarded(void (*step)(PngState&)) {
    if (setjmp(png_jmpbuf(state.read))) return false;
    step(state);
    return true;
}

void ReadHeader(PngState& s) {
    s.info = png_create_info_struct(s.read);
    if (!s.info) png_error(s.read, "out of memory");
    png_set_user_limits(s.read, kMaxSide, kMaxSide);
    png_read_info(s.read, s.info);
    int compression = 0;
    int filter = 0;
    png_get_IHDR(s.read, s.info, &s.width, &s.height, &s.bitDepth, &s.colourType, &s.interlace, &compression,
                 &filter);
}

void SetTransformations(PngState& s) {
    if (s.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(s.read);
        png_set_strip_alpha(s.read);
    } else if (!(s.colourType & PNG_COLOR_MASK_COLOR)) {
        if (s.bitDepth < 8) png_set_expand_gray_1_2_4_to_8(s.read);
        png_set_gray_to_rgb(s.read);
        // A tRNS chunk must not turn a picture announced without alpha into four bytes a pixel.
        if (!(s.colourType & PNG_COLOR_MASK_ALPHA)) png_set_strip_alpha(s.read);
    }
    if (s.bitDepth == 16) png_set_strip_16(s.read);
    png_set_bgr(s.read);
}

void ReadRows(PngState& s) {
    SetTransformations(s);
    int passes = png_set_interlace_handling(s.read);
    png_read_update_info(s.read, s.info);
    // The caller sized its rows from the check's answer; never write more than that.
    if (png_get_rowbytes(s.read, s.info) != s.width * s.pixelBytes) png_error(s.read, "unexpected row size");
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 row = 0; row < s.height; ++row) {
            png_bytep rowPointer = s.buffer + static_cast<std::ptrdiff_t>(row) * s.pitch;
            png_read_rows(s.read, &rowPointer, nullptr, 1);
        }
    }
}

std::int32_t Check(std::FILE* file, const void* memory, std::size_t length) {
    Release();  // an earlier picture that was never decoded
    png_byte signature[8];
    if (file) {
        if (std::fread(signature, 1, 8, file) != 8) return platform::Fail("PNG: not a PNG stream");
    } else {
        if (!memory || length < 8) return platform::Fail("PNG: not a PNG stream");
        std::memcpy(signature, memory, 8);
    }
    if (png_sig_cmp(signature, 0, 8) != 0) return platform::Fail("PNG: not a PNG stream");

    state = PngState{};
    state.read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!state.read) return platform::Fail("PNG: out of memory");
    ++readStructsCreated;
    if (file) {
        png_init_io(state.read, file);
        png_set_sig_bytes(state.read, 8);
    } else {
        state.cursor = static_cast<const png_byte*>(memory);
        state.remaining = length;
        png_set_read_fn(state.read, &state, ReadFromMemory);
    }
    if (!Guarded(ReadHeader)) {
        Release();
        return platform::Fail("PNG: damaged header");
    }
    return (state.colourType & PNG_COLOR_MASK_ALPHA) ? 2 : 1;
}

std::int32_t Decode(void* buffer, std::int32_t pitch, std::int32_t) {
    if (!state.read) return buffer ? platform::Fail("PNG: no picture is open") : 0;
    if (!buffer) {
        Release();
        return 0;
    }
    state.pixelBytes = (state.colourType & PNG_COLOR_MASK_ALPHA) ? 4 : 3;
    if (pitch < 0 || static_cast<std::size_t>(pitch) < state.width * state.pixelBytes) {
        Release();
        return platform::Fail("PNG: rows too short for the picture");
    }
    state.buffer = static_cast<png_bytep>(buffer);
    state.pitch = pitch;
    bool decoded = Guarded(ReadRows);
    Release();
    return decoded ? 1 : platform::Fail("PNG: damaged picture data");
}

std::uint32_t Width() { return state.width; }
std::uint32_t Height() { return state.height; }

const ImageDecoder pngDecoder{Check, Decode, Width, Height};

}  // namespace

void UsePNGImageDecoder() {
    static bool registered = false;  // a second entry would probe PNG twice
    if (!registered) {
        registered = true;
        RegisterImageDecoder(&pngDecoder);
    }
}

const ImageDecoder* PNGImageDecoder() { return &pngDecoder; }

std::uint32_t PNGReadStructsCreated() { return readStructsCreated; }

bool PNGDecoderHoldsPicture() { return state.read != nullptr; }
