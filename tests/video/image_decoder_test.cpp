/*
 * These tests cover the list of image decoder plug-ins and the list of encoders keyed by tag. Each
 * fake decoder's check records what it was offered in a Seen record. OpenImage offers memory, or
 * an opened file, to the registered decoders in order. The first check that returns non-zero makes
 * its decoder current, and OpenImage returns that value. DecodedImageWidth, DecodedImageHeight and
 * DecodeImage then call into that decoder. SetUp clears the records, the decoder list and the
 * error for each test, but the encoder list is never reset.
 */
#include "video/image_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/core/error.h"
#include "tests/run_folder.h"
#include "tests/video/picture_fixture.h"

namespace {

// What the fake plug-ins saw.
struct Seen {
    int checks = 0;
    int decodes = 0;
    bool hadFile = false;
    // This stays at -1 when the check got no file, and otherwise it holds the file's offset at the
    // time of the check.
    long filePosition = -1;
    const void* memory = nullptr;
    std::size_t length = 0;
    void* buffer = nullptr;
    std::int32_t pitch = 0;
};

// These are globals because the plug-in callbacks are plain function pointers with no context
// argument.
Seen declining, accepting, later;

std::int32_t Record(Seen& seen, std::FILE* file, const void* memory, std::size_t length) {
    ++seen.checks;
    seen.hadFile = file != nullptr;
    seen.filePosition = file ? std::ftell(file) : -1;
    seen.memory = memory;
    seen.length = length;
    return 0;
}

std::int32_t DecliningCheck(std::FILE* file, const void* memory, std::size_t length) {
    Record(declining, file, memory, length);
    // This reads a byte so the file has moved on; the next decoder still seeing offset 0 shows
    // that OpenImage rewinds for each decoder.
    if (file) std::fgetc(file);  // leaves the file moved on
    return 0;
}
std::int32_t AcceptingCheck(std::FILE* file, const void* memory, std::size_t length) {
    Record(accepting, file, memory, length);
    return 2;
}
std::int32_t LaterCheck(std::FILE* file, const void* memory, std::size_t length) {
    Record(later, file, memory, length);
    return 1;
}
std::int32_t AcceptingDecode(void* buffer, std::int32_t pitch, std::int32_t) {
    ++accepting.decodes;
    accepting.buffer = buffer;
    accepting.pitch = pitch;
    return 1;
}
std::int32_t NoDecode(void*, std::int32_t, std::int32_t) { return 0; }
std::uint32_t Seven() { return 7; }
std::uint32_t Three() { return 3; }
std::uint32_t Zero() { return 0; }

// The fields run check, decode, width, height, which is why kAccepting reports 7 x 3.
const ImageDecoder kDeclining{DecliningCheck, NoDecode, Zero, Zero};
const ImageDecoder kAccepting{AcceptingCheck, AcceptingDecode, Seven, Three};
const ImageDecoder kLater{LaterCheck, NoDecode, Zero, Zero};

class ImageDecoderList : public ::testing::Test {
  protected:
    void SetUp() override {
        declining = accepting = later = Seen{};
        ResetImageDecoders();
        platform::ClearError();
    }
};

TEST_F(ImageDecoderList, TheFirstDecoderToAcceptMemoryDataBecomesCurrent) {
    RegisterImageDecoder(&kDeclining);
    RegisterImageDecoder(&kAccepting);
    RegisterImageDecoder(&kLater);
    const unsigned char data[4] = {1, 2, 3, 4};
    // This returns 2, the accepting check's own value, and the later decoder is never asked.
    EXPECT_EQ(OpenImage(kUnknownImageLength, data), 2);
    EXPECT_EQ(declining.checks, 1);
    EXPECT_EQ(accepting.checks, 1);
    EXPECT_EQ(later.checks, 0);
    EXPECT_EQ(accepting.memory, data);
    EXPECT_EQ(accepting.length, 10000000u);  // the length bound is handed on unchanged
    EXPECT_FALSE(accepting.hadFile);
    EXPECT_EQ(DecodedImageWidth(), 7u);
    EXPECT_EQ(DecodedImageHeight(), 3u);
    // The buffer is 3 rows of pitch 28, which fits 7 pixels of 4 bytes each.
    unsigned char rows[84];
    EXPECT_EQ(DecodeImage(rows, 28, 0), 1);
    EXPECT_EQ(accepting.buffer, rows);
    EXPECT_EQ(accepting.pitch, 28);
}

TEST_F(ImageDecoderList, DataNoDecoderAcceptsLeavesTheCurrentDecoderAsItWas) {
    RegisterImageDecoder(&kAccepting);
    const unsigned char data[1] = {0};
    ASSERT_EQ(OpenImage(1, data), 2);
    // Resetting the list does not clear the current decoder. After the failed open, the width
    // still comes from kAccepting.
    ResetImageDecoders();
    RegisterImageDecoder(&kDeclining);
    EXPECT_EQ(OpenImage(1, data), 0);
    EXPECT_STREQ(platform::LastError(), "IMAGE: no decoder recognises the data");
    EXPECT_EQ(DecodedImageWidth(), 7u);
}

TEST_F(ImageDecoderList, FilesAreOfferedToEachDecoderFromTheirStart) {
    RunFolder folder;
    std::string path = folder.File("image_decoder_list.bin");
    std::ofstream(path, std::ios::binary) << "some picture bytes";
    RegisterImageDecoder(&kDeclining);
    RegisterImageDecoder(&kAccepting);
    EXPECT_EQ(OpenImage(path.c_str()), 2);
    EXPECT_TRUE(accepting.hadFile);
    EXPECT_EQ(accepting.filePosition, 0);
    EXPECT_EQ(accepting.memory, nullptr);
    EXPECT_EQ(DecodeImage(nullptr, 0, 0), 1);
    EXPECT_EQ(accepting.decodes, 1);
    std::remove(path.c_str());
}

TEST_F(ImageDecoderList, AMissingFileIsNotOffered) {
    RegisterImageDecoder(&kAccepting);
    EXPECT_EQ(OpenImage("/nonexistent/picture.png"), 0);
    EXPECT_STREQ(platform::LastError(), "IMAGE: can't open the file");
    EXPECT_EQ(accepting.checks, 0);
}

TEST_F(ImageDecoderList, AFullListIgnoresFurtherDecoders) {
    // Only 100 decoders are kept, so the other 50 never get checked.
    for (int i = 0; i < 150; ++i) RegisterImageDecoder(&kDeclining);
    const unsigned char data[1] = {0};
    EXPECT_EQ(OpenImage(1, data), 0);
    EXPECT_EQ(declining.checks, 100);
}

// Fake encoders: their tags are not "JPEG", so the real plug-in's tests don't meet them.
int fakeSaves = 0;
// The return value width * 100 + quality shows that both values reached the encoder: width 1 and
// quality 7 give 107.
std::int32_t FakeSave(const char*, const void*, std::int32_t width, std::int32_t, std::int32_t,
                      std::int32_t quality) {
    ++fakeSaves;
    return width * 100 + quality;
}
const ImageEncoder kFake{ImageTag("FAKE"), FakeSave};

TEST(ImageEncoderList, TheEncoderWithTheTagSaves) {
    // The tag packs the first character into the low byte: 'J' 0x4A, 'P' 0x50, 'E' 0x45, 'G' 0x47.
    EXPECT_EQ(ImageTag("JPEG"), 0x4745504Au);
    RegisterImageEncoder(&kFake);
    const unsigned char pixels[3] = {};
    EXPECT_EQ(EncodeImage("x", pixels, ImageTag("FAKE"), 1, 1, 4, 7), 107);
    EXPECT_EQ(fakeSaves, 1);
    platform::ClearError();
    EXPECT_EQ(EncodeImage("x", pixels, ImageTag("NONE"), 1, 1, 4, 7), 0);
    EXPECT_STREQ(platform::LastError(), "IMAGE: no encoder has that tag");
    EXPECT_EQ(fakeSaves, 1);
}

}  // namespace
