/*
 * Tests the PNG image decoder through the generic OpenImage, DecodeImage and AbandonImage calls.
 * Every good PngSuite file is decoded, from memory and from its path, and compared with an
 * independent libpng decode. Damaged suite files, non-PNG data, and data cut short at every length
 * must fail without leaving a picture held. Small hand-built pictures must decode to worked-out
 * bytes, and a pitch narrower than the picture is refused. A death test runs registration in a
 * fresh process to show that repeated registration probes the data once.
 */
#include "video/png_decoder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "tests/video/picture_fixture.h"
#include "video/image_decoder.h"

namespace {

using PngDecoder = PictureTest;

// The answer the decoder owes a PngSuite file, from the colour type in its name (4 and 6 carry
// an alpha channel).
std::int32_t AnswerFromName(const std::string& name) { return name[4] == '4' || name[4] == '6' ? 2 : 1; }

// answer is OpenImage's result: 0 means not recognised, 2 means four bytes per pixel and 1 means
// three. result is DecodeImage's, where 1 means success. When answer is 0, every other field stays
// empty.
struct Decoded {
    std::int32_t answer = 0;
    std::int32_t result = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rows;  // tightly packed
};

// Opens (from memory, or from the file when path is given) and decodes into an exact-size block.
Decoded Decode(const FileBytes& file, const char* path = nullptr) {
    Decoded d;
    // Given a path, OpenImage reads the file itself; otherwise it reads the exact-size block in
    // file.
    d.answer = path ? OpenImage(path) : OpenImage(file.size, file.data.get());
    if (!d.answer) return d;
    d.width = static_cast<std::int32_t>(DecodedImageWidth());
    d.height = static_cast<std::int32_t>(DecodedImageHeight());
    // Pitch is width * 4 for answer 2 and width * 3 otherwise, so 800 pixels give 2400. The block
    // has no slack past height rows, so a decoder writing beyond them leaves the heap block.
    std::size_t pitch = static_cast<std::size_t>(d.width) * (d.answer == 2 ? 4 : 3);
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[pitch * static_cast<std::size_t>(d.height)]);
    d.result = DecodeImage(block.get(), static_cast<std::int32_t>(pitch), 0);
    // The rows are copied whatever DecodeImage returned; callers check result before relying on
    // them.
    d.rows.assign(block.get(), block.get() + pitch * static_cast<std::size_t>(d.height));
    return d;
}

// An ASSERT here returns only from this helper, so the calling loop goes on to the next file. Both
// sides are tightly packed, so one pitch serves both, and the reference keeps alpha only when the
// decoder answered 2.
void ExpectMatchesReference(const std::string& name, const FileBytes& file, const Decoded& d) {
    ASSERT_EQ(d.answer, AnswerFromName(name));
    ASSERT_EQ(d.result, 1) << platform::LastError();
    Pixels expected = ToBgr(ReadPngReference(file.data.get(), file.size), d.answer == 2);
    ASSERT_EQ(d.width, expected.width);
    ASSERT_EQ(d.height, expected.height);
    std::size_t pitch = static_cast<std::size_t>(d.width) * static_cast<std::size_t>(expected.channels);
    ExpectSamePixels("png-" + name, d.rows.data(), pitch, expected.bytes.data(), pitch, d.width, d.height,
                     expected.channels);
}

// PngSuite names starting with 'x' are its damaged files; every other name counts as good.
std::vector<std::string> GoodSuiteFiles() {
    std::vector<std::string> good;
    for (const auto& name : FilesIn(CorpusPath("pngsuite"), ".png"))
        if (name[0] != 'x') good.push_back(name);
    return good;
}

TEST_F(PngDecoder, EveryGoodSuiteFileMatchesTheReferenceFromMemoryAndFromItsFileName) {
    struct Source {
        const char* name;
        bool byFileName;
    };
    constexpr Source kSources[] = {{"from memory", false}, {"from its file name", true}};
    std::vector<std::string> files = GoodSuiteFiles();
    // Guards against a corpus with few or no files passing without checking anything.
    ASSERT_GT(files.size(), 100u);
    for (const Source& source : kSources) {
        SCOPED_TRACE(source.name);
        for (const auto& name : files) {
            SCOPED_TRACE(name);
            std::string path = CorpusPath("pngsuite/" + name);
            FileBytes file = ReadFileBytes(path);
            ASSERT_TRUE(file.data);
            ExpectMatchesReference(name, file, Decode(file, source.byFileName ? path.c_str() : nullptr));
        }
    }
}

// A damaged suite file and the exact text platform::LastError must hold after it fails.
struct DamagedFile {
    const char* file;
    const char* error;
};

// All but the last are refused while OpenImage probes the data. The IDAT CRC file is recognised
// and then fails inside DecodeImage.
constexpr DamagedFile kDamagedFiles[] = {
    {"xs1n0g01.png", "IMAGE: no decoder recognises the data"},  // signature byte changed
    {"xs2n0g01.png", "IMAGE: no decoder recognises the data"},
    {"xs4n0g01.png", "IMAGE: no decoder recognises the data"},
    {"xs7n0g01.png", "IMAGE: no decoder recognises the data"},
    {"xcrn0g04.png", "IMAGE: no decoder recognises the data"},  // CR/LF conversion
    {"xlfn0g04.png", "IMAGE: no decoder recognises the data"},
    {"xhdn0g08.png", "IMAGE: no decoder recognises the data"},  // IHDR CRC
    {"xc1n0g08.png", "IMAGE: no decoder recognises the data"},  // colour type 1
    {"xc9n2c08.png", "IMAGE: no decoder recognises the data"},
    {"xd0n2c08.png", "IMAGE: no decoder recognises the data"},  // bit depth 0
    {"xd3n2c08.png", "IMAGE: no decoder recognises the data"},
    {"xd9n2c08.png", "IMAGE: no decoder recognises the data"},
    {"xdtn0g01.png", "IMAGE: no decoder recognises the data"},  // no IDAT
    {"xcsn0g01.png", "PNG: damaged picture data"},              // IDAT CRC: found while decoding
};

TEST_F(PngDecoder, DamagedSuiteFilesFailCleanlyAndLeaveEarlierPicturesAlone) {
    // Every 'x' file in the corpus must appear in kDamagedFiles, so a damaged file added to the
    // corpus fails this check until it is listed.
    ASSERT_EQ(FilesIn(CorpusPath("pngsuite"), ".png").size() - GoodSuiteFiles().size(),
              std::size(kDamagedFiles));
    FileBytes good = ReadFileBytes(CorpusPath("pngsuite/basn2c08.png"));
    Decoded before = Decode(good);
    ASSERT_EQ(before.result, 1);
    for (const auto& c : kDamagedFiles) {
        SCOPED_TRACE(c.file);
        // Cleared each time, so LastError reflects only this file.
        platform::ClearError();
        std::uint32_t structs = PNGReadStructsCreated();
        FileBytes damaged = ReadFileBytes(CorpusPath(std::string("pngsuite/") + c.file));
        ASSERT_TRUE(damaged.data);
        Decoded d = Decode(damaged);
        // Either refused at recognition or recognised and then failed while decoding.
        EXPECT_TRUE(d.answer == 0 || d.result == 0);
        EXPECT_STREQ(platform::LastError(), c.error);
        EXPECT_FALSE(PNGDecoderHoldsPicture());
        // Names starting "xs" are the bad-signature files: they must be turned away before any
        // libpng read struct is created.
        if (c.file[1] == 's') {
            EXPECT_EQ(PNGReadStructsCreated(), structs) << "a bad signature must not reach libpng";
        }
        ExpectMatchesReference("basn2c08.png", good, before);        // the earlier picture, intact
        ExpectMatchesReference("basn2c08.png", good, Decode(good));  // and the decoder still works
    }
}

TEST_F(PngDecoder, DataThatIsNotPngIsRefusedBeforeLibpngIsInvolved) {
    // A BMP header, a GIF header, a PNG signature cut to six bytes, and no bytes at all.
    const std::vector<std::vector<std::uint8_t>> notPng = {
        {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0},
        {0x89, 'P', 'N', 'G', '\r', '\n'},  // a signature cut short
        {},
    };
    std::uint32_t structs = PNGReadStructsCreated();
    for (const auto& bytes : notPng) {
        FileBytes data = ExactCopy(bytes);
        EXPECT_EQ(OpenImage(data.size, data.data.get()), 0);
    }
    // None of the four may have created a libpng read struct.
    EXPECT_EQ(PNGReadStructsCreated(), structs);
}

// Small pictures whose decoded bytes can be worked out by hand.
struct EdgeCase {
    const char* name;
    PngFixture png;
    // Expected OpenImage result; the number of bytes per pixel in bgr follows from it.
    std::int32_t answer;
    std::vector<std::uint8_t> bgr;  // decoded rows, tightly packed
};

// Cases traced by hand. 16-bit RGB keeps the high bytes 0x12, 0xAB, 0xFF, written in reverse as FF
// AB 12. 1-bit grey 0xA0 holds bits 1, 0, 1, so white, black, white. 4-bit grey 0x3F holds 3 and
// 15, expanded to 0x33 and 0xFF; its tRNS on grey 3 does not add an alpha byte. Interlaced RGB
// decodes to the same order as plain rows.
std::vector<EdgeCase> EdgeCases() {
    // Palette entry 0 is black, 1 red and 2 blue. In the 4-bit case, 0x12 holds indices 1 and 2,
    // so red then blue. In the tRNS case, index 1 has alpha 0, but the answer stays 1 and only the
    // red BGR bytes appear.
    const std::vector<std::uint8_t> redBlue = {0, 0, 0, 255, 0, 0, 0, 0, 255};
    return {
        {"8-bit RGB red pixel", {1, 1, 8, PNG_COLOR_TYPE_RGB, false, {255, 0, 0}, {}, {}}, 1, {0, 0, 255}},
        {"RGBA", {1, 1, 8, PNG_COLOR_TYPE_RGBA, false, {10, 20, 30, 40}, {}, {}}, 2, {30, 20, 10, 40}},
        {"grey with alpha",
         {1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false, {77, 200}, {}, {}},
         2,
         {77, 77, 77, 200}},
        {"4-bit palette",
         {2, 1, 4, PNG_COLOR_TYPE_PALETTE, false, {0x12}, redBlue, {}},
         1,
         {0, 0, 255, 255, 0, 0}},
        {"palette with tRNS",
         {1, 1, 8, PNG_COLOR_TYPE_PALETTE, false, {1}, redBlue, {255, 0}},
         1,
         {0, 0, 255}},
        {"16-bit RGB",
         {1, 1, 16, PNG_COLOR_TYPE_RGB, false, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00}, {}, {}},
         1,
         {0xFF, 0xAB, 0x12}},
        {"16-bit grey", {1, 1, 16, PNG_COLOR_TYPE_GRAY, false, {0xAB, 0xCD}, {}, {}}, 1, {0xAB, 0xAB, 0xAB}},
        {"1-bit grey",
         {3, 1, 1, PNG_COLOR_TYPE_GRAY, false, {0xA0}, {}, {}},
         1,
         {255, 255, 255, 0, 0, 0, 255, 255, 255}},
        {"4-bit grey with tRNS stays three bytes",
         {2, 1, 4, PNG_COLOR_TYPE_GRAY, false, {0x3F}, {}, {}, 3},
         1,
         {0x33, 0x33, 0x33, 0xFF, 0xFF, 0xFF}},
        {"8-bit grey with tRNS", {1, 1, 8, PNG_COLOR_TYPE_GRAY, false, {9}, {}, {}, 9}, 1, {9, 9, 9}},
        {"interlaced RGB",
         {3,
          2,
          8,
          PNG_COLOR_TYPE_RGB,
          true,
          {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18},
          {},
          {}},
         1,
         {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13, 18, 17, 16}},
    };
}

TEST_F(PngDecoder, SmallPicturesDecodeToTheirHandWorkedBytes) {
    for (const auto& c : EdgeCases()) {
        SCOPED_TRACE(c.name);
        FileBytes data = ExactCopy(MakePng(c.png));
        Decoded d = Decode(data);  // rows are exactly width x 3 or 4 bytes: a wider write overflows
        EXPECT_EQ(d.answer, c.answer);
        EXPECT_EQ(d.width, c.png.width);
        EXPECT_EQ(d.height, c.png.height);
        EXPECT_EQ(d.result, 1);
        EXPECT_EQ(d.rows, c.bgr);
    }
}

// 800 RGB pixels make 2400-byte rows, and the decode pitch is exactly that.
TEST_F(PngDecoder, An800x600PictureDecodesIntoRowsOf2400Bytes) {
    PngFixture png{800, 600, 8, PNG_COLOR_TYPE_RGB, false, std::vector<std::uint8_t>(800 * 600 * 3), {}, {}};
    png.samples[0] = 255;                 // top-left pixel red
    // Last byte of the last row: the bottom-right pixel's blue in RGB order. After decoding to BGR
    // it sits at offset 2397 of that row, two bytes earlier.
    png.samples[599 * 2400 + 2399] = 77;  // bottom-right pixel's blue
    FileBytes data = ExactCopy(MakePng(png));
    ASSERT_EQ(OpenImage(data.size, data.data.get()), 1);
    EXPECT_EQ(DecodedImageWidth(), 800u);
    EXPECT_EQ(DecodedImageHeight(), 600u);
    std::vector<std::uint8_t> rows(2400 * 600);
    ASSERT_EQ(DecodeImage(rows.data(), 2400, 0), 1);
    EXPECT_EQ((std::vector<std::uint8_t>{rows[0], rows[1], rows[2]}), (std::vector<std::uint8_t>{0, 0, 255}));
    EXPECT_EQ(rows[599 * 2400 + 2397], 77);
}

// Regression: the in-memory reader once read on past the data's end.
TEST_F(PngDecoder, DataCutShortFailsWithoutReadingPastItsEnd) {
    FileBytes whole = ReadFileBytes(CorpusPath("pngsuite/basi2c08.png"));
    // The final IEND chunk is 4 length bytes, 4 type bytes and 4 CRC bytes.
    const std::size_t iendChunk = 12;
    // Starting at 8 keeps the whole signature, so every cut reaches the decoder's later stages.
    // Each cut is copied into an exact-size block, so reading past the end leaves the block.
    for (std::size_t cut = 8; cut < whole.size; ++cut) {
        SCOPED_TRACE(cut);
        FileBytes part = ExactCopy(std::vector<std::uint8_t>(whole.data.get(), whole.data.get() + cut));
        Decoded d = Decode(part);
        // Cuts inside the final IEND chunk may still decode, so only shorter cuts are required to
        // fail. Every cut, though, must leave no picture held.
        if (cut < whole.size - iendChunk) {
            EXPECT_TRUE(d.answer == 0 || d.result == 0);
        }
        EXPECT_FALSE(PNGDecoderHoldsPicture());
    }
}

TEST_F(PngDecoder, RowsShorterThanThePictureAreRefused) {
    // Four RGB pixels need 12-byte rows, so a pitch of 11 is one byte short.
    FileBytes data =
        ExactCopy(MakePng({4, 1, 8, PNG_COLOR_TYPE_RGB, false, std::vector<std::uint8_t>(12), {}, {}}));
    ASSERT_EQ(OpenImage(data.size, data.data.get()), 1);
    std::vector<std::uint8_t> rows(12);
    EXPECT_EQ(DecodeImage(rows.data(), 11, 0), 0);
    EXPECT_STREQ(platform::LastError(), "PNG: rows too short for the picture");
}

TEST_F(PngDecoder, AbandoningAnOpenPictureReleasesIt) {
    FileBytes data = ReadFileBytes(CorpusPath("pngsuite/basn6a08.png"));
    // basn6a08 carries alpha, so it is answered with 2.
    ASSERT_EQ(OpenImage(data.size, data.data.get()), 2);
    EXPECT_TRUE(PNGDecoderHoldsPicture());
    AbandonImage();
    EXPECT_FALSE(PNGDecoderHoldsPicture());
    ASSERT_EQ(OpenImage(data.size, data.data.get()), 2);
    ASSERT_EQ(OpenImage(data.size, data.data.get()), 2);  // a second recognition drops the first
    AbandonImage();
}

TEST(PngDecoderRegistration, TheFirstCallRegistersAndLaterOnesDoNothing) {
    // A fresh process, so no earlier test has registered the plug-in already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child registers twice, opens a good file, then opens a file that fails after libpng
    // starts. The read-struct counter rising by exactly 1 shows the decoder was probed once, not
    // once per registration. The exit code is 0 only when both checks hold, and the empty pattern
    // accepts any output.
    EXPECT_EXIT(
        {
            StartRuntimeHeaps();
            ResetImageDecoders();
            UsePNGImageDecoder();
            UsePNGImageDecoder();
            FileBytes good = ReadFileBytes(CorpusPath("pngsuite/basn2c08.png"));
            const bool registered = OpenImage(good.size, good.data.get()) == 1;
            AbandonImage();
            FileBytes damaged =
                ReadFileBytes(CorpusPath("pngsuite/xc1n0g08.png"));  // fails after libpng starts
            const std::uint32_t structs = PNGReadStructsCreated();
            const bool probedOnce =
                OpenImage(damaged.size, damaged.data.get()) == 0 && PNGReadStructsCreated() - structs == 1;
            std::exit(registered && probedOnce ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
