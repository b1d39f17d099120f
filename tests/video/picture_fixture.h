#pragma once
// Shared by the picture tests: files loaded into buffers of exactly their size (so the address
// sanitizer sees any overread), an independent libpng decode, whole-picture comparisons, and a
// fixture with fresh run-time heaps, the PNG decoder registered and a 32-bit screen.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/error.h"
#include "tests/runtime/heap_fixture.h"
#include "video/image_decoder.h"
#include "video/png_decoder.h"
#include "video/screen.h"

struct FileBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
};

// The whole file in a heap block of exactly its size; empty when it can't be read.
FileBytes ReadFileBytes(const std::string& path);
// Copies bytes into a heap block of exactly their size.
FileBytes ExactCopy(const std::vector<std::uint8_t>& bytes);
// Names (not paths) of the files in folder whose names end in suffix, sorted.
std::vector<std::string> FilesIn(const std::string& folder, const std::string& suffix);
std::string CorpusPath(const std::string& relative);

// A picture as rows of bytes, top row first, no padding.
struct Pixels {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t channels = 0;  // 1 grey, 2 grey+alpha, 3 colour, 4 colour+alpha (as stored)
    std::vector<std::uint8_t> bytes;
};

// libpng's high-level reader with only expansion to 8 bits: palette and low-bit grey expanded,
// tRNS turned into alpha, 16-bit samples cut to their high byte. Samples in PNG order (R, G, B).
Pixels ReadPngReference(const std::uint8_t* data, std::size_t size);
// The reference as blue, green, red (and alpha when withAlpha) rows; grey becomes three equal
// samples, alpha from tRNS is dropped when withAlpha is false.
Pixels ToBgr(const Pixels& reference, bool withAlpha);

// Compares width x height pixels of bytesPerPixel bytes; rows are stride bytes apart. On a
// mismatch names the first differing pixel and writes both pictures into the build folder.
void ExpectSamePixels(const std::string& name, const std::uint8_t* actual, std::size_t actualStride,
                      const std::uint8_t* expected, std::size_t expectedStride, std::int32_t width,
                      std::int32_t height, std::int32_t bytesPerPixel);

// Builds PNG data with libpng's writer. rows hold packed samples as the PNG stores them.
struct PngFixture {
    std::int32_t width;
    std::int32_t height;
    int bitDepth;
    int colourType;
    bool interlaced;
    std::vector<std::uint8_t> samples;       // height rows of packed samples, no filter bytes
    std::vector<std::uint8_t> palette;       // red, green, blue triples
    std::vector<std::uint8_t> paletteAlpha;  // tRNS for a palette picture
    int transparentGrey = -1;                // tRNS for a grey picture
};
std::vector<std::uint8_t> MakePng(const PngFixture& fixture);

// Builds a BMP with a 40-byte information header.
struct BmpFixture {
    std::int32_t width;
    std::int32_t height;  // negative for a top-down picture
    std::uint16_t bitsPerPixel;
    std::uint32_t compression;
    std::vector<std::uint8_t> colourTable;  // blue, green, red, reserved entries
    std::vector<std::uint8_t> pixels;       // as stored, padding included
};
std::vector<std::uint8_t> MakeBmp(const BmpFixture& fixture);

class PictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StartRuntimeHeaps();
        ResetImageDecoders();
        RegisterImageDecoder(PNGImageDecoder());
        ScreenDepth = 32;
        ScreenPixelFormat = kFormatBGRX32;
        platform::ClearError();
    }
    void TearDown() override {
        EXPECT_EQ(HeapLiveBlocks(MainHeap), 0u) << "a temporary block was not given back";
        EXPECT_FALSE(PNGDecoderHoldsPicture());
        EndRuntimeHeaps();
        ResetImageDecoders();
        ScreenDepth = 0;
        ScreenPixelFormat = 0;
    }
};
