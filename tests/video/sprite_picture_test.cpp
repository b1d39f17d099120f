/*
 * Tests ReadSpritePicture, which recognises BMP or PNG bytes and describes their pixels by size,
 * depth, stride and row order. The pixels either point into the caller's data or into a temporary
 * block it allocates. CopySpritePixels then converts that description onto a surface of the depth
 * held in the global ScreenDepth, and FreeSpritePicture releases any temporary block, after which
 * the picture tests false. Refusals leave their reason in platform::LastError. The BMP Suite table
 * drives one test that reads every file of the corpus, comparing pictures with reference PNGs
 * turned into blue-green-red rows, or refusals with their expected texts.
 */
#include "video/sprite_picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "runtime/private_heap.h"
#include "tests/video/picture_fixture.h"
#include "video/sprite_pixel_copy.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using SpritePictureRead = PictureTest;

// The exact data size is passed; flags default to 0.
SpritePicture Read(const FileBytes& data, std::int32_t flags = 0) {
    return ReadSpritePicture(data.data.get(), data.size, flags);
}

// Rows of 24-bit pixels are padded to a multiple of 4 bytes: 3 × 3 = 9 becomes 12. The pixels
// start after the 14-byte file header and 40-byte info header, at 54.
TEST_F(SpritePictureRead, A24BitBmpIsReadInPlaceWithItsRowPadding) {
    // 3 x 1: 9 pixel bytes and 3 padding bytes.
    FileBytes data = ExactCopy(MakeBmp({3, 1, 24, 0, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}}));
    SpritePicture p = Read(data);
    ASSERT_TRUE(p);
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.height, 1);
    EXPECT_EQ(p.bitsPerPixel, 24);
    // Read in place: the picture points into the caller's bytes and owns no temporary block.
    EXPECT_EQ(p.pixels, data.data.get() + 54);
    EXPECT_EQ(p.stride, 12);
    // A positive BMP height means rows are stored bottom row first.
    EXPECT_TRUE(p.bottomUp);
    EXPECT_EQ(p.temporary, nullptr);
    FreeSpritePicture(p);
}

// The two table entries are blue, green, red and a spare byte. Indices 0, 1, 1, 0, 1 expand to the
// 15 bytes checked below, and the stride is padded from 15 to 16.
TEST_F(SpritePictureRead, PaletteBmpsAreExpandedUnlessTheScreenIsEightBitOrTheFlagsAreTwo) {
    // 5 x 1 8-bit: 5 index bytes and 3 padding bytes.
    Bytes table = {1, 2, 3, 0, 4, 5, 6, 0};
    FileBytes data = ExactCopy(MakeBmp({5, 1, 8, 0, table, {0, 1, 1, 0, 1, 7, 7, 7}}));
    struct Case {
        const char* name;
        std::int32_t screenDepth;
        std::int32_t flags;
        std::int32_t bits;
        std::int32_t stride;
    };
    const Case cases[] = {
        {"32-bit screen", 32, 0, 24, 16},
        {"16-bit screen", 16, 4, 24, 16},
        {"8-bit screen", 8, 0, 8, 8},
        {"memory sprite flags", 32, 2, 8, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenDepth = c.screenDepth;
        SpritePicture p = Read(data, c.flags);
        ASSERT_TRUE(p);
        EXPECT_EQ(p.bitsPerPixel, c.bits);
        EXPECT_EQ(p.stride, c.stride);
        EXPECT_TRUE(p.bottomUp);
        if (c.bits == 24) {
            EXPECT_NE(p.temporary, nullptr);
            EXPECT_EQ(Bytes(p.pixels, p.pixels + 15), (Bytes{1, 2, 3, 4, 5, 6, 4, 5, 6, 1, 2, 3, 4, 5, 6}));
        } else {
            // Kept as indices, the pixels sit after the headers and the 2 × 4-byte table, at 62.
            EXPECT_EQ(p.pixels, data.data.get() + 62);
            EXPECT_EQ(p.temporary, nullptr);
        }
        FreeSpritePicture(p);
        // FreeSpritePicture empties the picture, so it tests false.
        EXPECT_FALSE(p);
    }
}

// The table has 256 entries. The run-length data is 2 × index 5, end of line, 2 × index 7, end of
// picture. That unpacks into a temporary block with rows padded from 2 to 4.
TEST_F(SpritePictureRead, RunLengthBmpsOnAnEightBitScreenAreUnpackedToIndices) {
    ScreenDepth = 8;
    FileBytes data = ExactCopy(MakeBmp({2, 2, 8, 1, Bytes(1024), {2, 5, 0, 0, 2, 7, 0, 1}}));
    SpritePicture p = Read(data);
    ASSERT_TRUE(p);
    EXPECT_EQ(p.bitsPerPixel, 8);
    EXPECT_EQ(p.stride, 4);
    ASSERT_NE(p.temporary, nullptr);
    EXPECT_EQ(Bytes(p.pixels, p.pixels + 6), (Bytes{5, 5, 0, 0, 7, 7}));  // bottom row first
    FreeSpritePicture(p);
}

// A negative height means top row first; the reported height is positive. The copy writes 4 bytes
// a pixel, the fourth as 0.
TEST_F(SpritePictureRead, TopDownBmpsAreReadTopRowFirst) {
    FileBytes data = ExactCopy(MakeBmp({1, -2, 24, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0}}));
    SpritePicture p = Read(data);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p.bottomUp);
    EXPECT_EQ(p.height, 2);
    Bytes surface(2 * 4);
    ASSERT_EQ(CopySpritePixels(p, surface.data(), 4, 0), 1);
    EXPECT_EQ(surface, (Bytes{1, 2, 3, 0, 4, 5, 6, 0}));
    FreeSpritePicture(p);
}

// Rows are 640 × 3 = 1920 bytes with no padding, so the file is 54 + 1228800 bytes. The i * 7 / 3
// pattern makes each position's bytes distinguishable.
TEST_F(SpritePictureRead, A640x640BmpOnA32BitScreenShowsItsLastStoredRowAtTheTop) {
    Bytes pixels(640 * 640 * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 / 3);
    FileBytes data = ExactCopy(MakeBmp({640, 640, 24, 0, {}, pixels}));
    ASSERT_EQ(data.size, 1228854u);
    // A length of 0 is passed, so the read cannot depend on knowing the data's size.
    SpritePicture p = ReadSpritePicture(data.data.get(), 0);  // the length is not known here
    ASSERT_TRUE(p);
    std::vector<std::uint8_t> surface(640 * 4 * 640);
    ASSERT_EQ(CopySpritePixels(p, surface.data(), 640 * 4, 0), 1);
    // The last stored row must land in the surface's top row, and the first stored row's first
    // byte at the start of its bottom row, 639 × 2560 bytes in (2560 = 640 × 4).
    const std::uint8_t* lastStored = data.data.get() + 54 + 639 * 1920;
    for (int x : {0, 1, 320, 639}) {
        SCOPED_TRACE(x);
        const std::uint8_t* s = lastStored + x * 3;
        EXPECT_EQ(Bytes(surface.begin() + x * 4, surface.begin() + x * 4 + 4), (Bytes{s[0], s[1], s[2], 0}));
    }
    const std::uint8_t* firstStored = data.data.get() + 54;
    EXPECT_EQ(surface[639 * 2560], firstStored[0]);
    FreeSpritePicture(p);
}

TEST_F(SpritePictureRead, An800x600PngOnA32BitScreenKeepsItsTopRowAtTheTop) {
    // Samples are red, green, blue with 2400 bytes a row. 599 × 2400 + 2397 is the red sample of
    // the bottom-right pixel.
    PngFixture png{800, 600, 8, PNG_COLOR_TYPE_RGB, false, Bytes(800 * 600 * 3), {}, {}};
    png.samples[0] = 255;                      // top-left red
    png.samples[599 * 2400 + 2399 - 2] = 200;  // bottom-right red
    FileBytes data = ExactCopy(MakePng(png));
    SpritePicture p = Read(data);
    ASSERT_TRUE(p);
    EXPECT_EQ(p.bitsPerPixel, 24);
    EXPECT_EQ(p.stride, 2400);
    EXPECT_FALSE(p.bottomUp);
    ASSERT_NE(p.temporary, nullptr);
    std::vector<std::uint8_t> surface(800 * 4 * 600);
    ASSERT_EQ(CopySpritePixels(p, surface.data(), 3200, 0), 1);
    // The surface holds blue, green, red, 0, so red is the third byte of each pixel.
    EXPECT_EQ(Bytes(surface.begin(), surface.begin() + 4), (Bytes{0, 0, 255, 0}));
    EXPECT_EQ(Bytes(surface.end() - 4, surface.end()), (Bytes{0, 0, 200, 0}));
    FreeSpritePicture(p);
}

TEST_F(SpritePictureRead, APngWithAlphaGives32BitPixels) {
    // Three RGBA pixels: 4 bytes each, 12 a row.
    FileBytes data = ExactCopy(MakePng({3, 1, 8, PNG_COLOR_TYPE_RGBA, false, Bytes(12, 9), {}, {}}));
    SpritePicture p = Read(data);
    ASSERT_TRUE(p);
    EXPECT_EQ(p.bitsPerPixel, 32);
    EXPECT_EQ(p.stride, 12);
    FreeSpritePicture(p);
}

// With MainHeap limited to 1000 bytes, the temporary block, needed to decode the PNG and to expand
// the palette BMP, cannot be allocated. Each read must fail with the memory error, and the PNG
// decoder must hold no picture afterwards.
TEST_F(SpritePictureRead, WithoutMemoryForTheTemporaryBlockTheReadFails) {
    FileBytes png = ReadFileBytes(CorpusPath("pngsuite/basn2c08.png"));
    FileBytes bmp = ReadFileBytes(CorpusPath("bmpsuite/g/pal8.bmp"));
    HeapSetLimit(MainHeap, 1000);
    for (const FileBytes* data : {&png, &bmp}) {
        platform::ClearError();
        EXPECT_FALSE(Read(*data));
        EXPECT_STREQ(platform::LastError(), "PICTURE: out of memory");
        EXPECT_FALSE(PNGDecoderHoldsPicture());
    }
}

// A GIF header matches no reader, and null data of size 0 is refused as well.
TEST_F(SpritePictureRead, DataNoReaderKnowsIsRefused) {
    FileBytes data = ExactCopy({'G', 'I', 'F', '8', '9', 'a', 0, 0});
    EXPECT_FALSE(Read(data));
    EXPECT_STREQ(platform::LastError(), "IMAGE: no decoder recognises the data");
    EXPECT_FALSE(ReadSpritePicture(nullptr, 0));
}

// BMP Suite: what the run-time defines the same way as the suite is compared with its reference
// pictures; the rest is refused, or read safely where the damage is in data the reader ignores
// or leaves undefined. Questionable files without an entry may go either way, as long as a
// refusal gives a BMP reason and a picture converts safely.
enum class Expect { Reference, InvertedReference, Reads, Refused, RefusedOrReads };

// One suite file, how it must be read, and the reference PNG name or the exact refusal text.
struct SuiteBmp {
    const char* file;  // under bmpsuite/
    Expect expect;
    const char* detail;  // reference picture, or the refusal text
};

// InvertedReference entries are compared with every reference byte turned into 255 minus itself.
constexpr SuiteBmp kSuiteBmps[] = {
    {"g/pal1.bmp", Expect::Reference, "pal1.png"},
    {"g/pal1wb.bmp", Expect::InvertedReference, "pal1.png"},  // white first in its table, which is ignored
    {"g/pal4.bmp", Expect::Reference, "pal4.png"},
    {"g/pal4gs.bmp", Expect::Reference, "pal4gs.png"},
    {"g/pal8.bmp", Expect::Reference, "pal8.png"},
    {"g/pal8-0.bmp", Expect::Reference, "pal8.png"},
    {"g/pal8gs.bmp", Expect::Reference, "pal8gs.png"},
    {"g/pal8nonsquare.bmp", Expect::Reference, "pal8nonsquare-e.png"},
    {"g/pal8rle.bmp", Expect::Reference, "pal8.png"},
    {"g/pal8topdown.bmp", Expect::Reference, "pal8.png"},
    {"g/pal8v4.bmp", Expect::Reference, "pal8.png"},
    {"g/pal8v5.bmp", Expect::Reference, "pal8.png"},
    {"g/pal8w124.bmp", Expect::Reference, "pal8w124.png"},
    {"g/pal8w125.bmp", Expect::Reference, "pal8w125.png"},
    {"g/pal8w126.bmp", Expect::Reference, "pal8w126.png"},
    {"g/rgb24.bmp", Expect::Reference, "rgb24.png"},
    {"g/rgb24pal.bmp", Expect::Reference, "rgb24.png"},
    {"g/rgb32.bmp", Expect::Reference, "rgb24.png"},
    {"g/pal1bg.bmp", Expect::Reads, nullptr},  // two colours in the table; compared below
    {"g/rgb16.bmp", Expect::Reads, nullptr},   // 5-bit samples; compared below
    {"g/pal4rle.bmp", Expect::Refused, "BMP: unsupported compression"},
    {"g/pal8os2.bmp", Expect::Refused, "BMP: unsupported header"},
    {"g/rgb16-565.bmp", Expect::Refused, "BMP: unsupported compression"},
    {"g/rgb16-565pal.bmp", Expect::Refused, "BMP: unsupported compression"},
    {"g/rgb16bfdef.bmp", Expect::Refused, "BMP: unsupported compression"},
    {"g/rgb32bf.bmp", Expect::Refused, "BMP: unsupported compression"},
    {"g/rgb32bfdef.bmp", Expect::Refused, "BMP: unsupported compression"},
    {"b/badbitcount.bmp", Expect::Refused, "BMP: unsupported depth"},
    {"b/badbitssize.bmp", Expect::Reference, "pal1.png"},  // fields the reader ignores
    {"b/baddens1.bmp", Expect::Reference, "pal1.png"},
    {"b/baddens2.bmp", Expect::Reference, "pal1.png"},
    {"b/badfilesize.bmp", Expect::Reference, "pal1.png"},
    {"b/badheadersize.bmp", Expect::Refused, "BMP: unsupported header"},
    {"b/badpalettesize.bmp", Expect::Reads, nullptr},
    {"b/badplanes.bmp", Expect::Refused, "BMP: damaged header"},
    {"b/badrle.bmp", Expect::Reads, nullptr},
    {"b/badrle4.bmp", Expect::Refused, "BMP: unsupported compression"},
    {"b/badrle4bis.bmp", Expect::Refused, "BMP: unsupported compression"},
    {"b/badrle4ter.bmp", Expect::Refused, "BMP: unsupported compression"},
    {"b/badrlebis.bmp", Expect::Reads, nullptr},
    {"b/badrleter.bmp", Expect::Reads, nullptr},
    {"b/badwidth.bmp", Expect::Refused, "BMP: damaged header"},
    {"b/pal8badindex.bmp", Expect::Reads, nullptr},
    {"b/reallybig.bmp", Expect::Refused, "BMP: picture too large"},
    {"b/rgb16-880.bmp", Expect::Refused, "BMP: unsupported compression"},
    {"b/rletopdown.bmp", Expect::Refused, "BMP: damaged header"},
    {"b/shortfile.bmp", Expect::Refused, "BMP: pixel data cut short"},
    // Questionable files the run-time reads as the suite does; run-length pixels the data leaves
    // undefined come out black, as in the suite's "-b" pictures.
    {"q/pal8offs.bmp", Expect::Reference, "pal8.png"},
    {"q/pal8oversizepal.bmp", Expect::Reference, "pal8.png"},
    {"q/pal8os2v2.bmp", Expect::Reference, "pal8.png"},
    {"q/pal8os2v2-sz.bmp", Expect::Reference, "pal8.png"},
    {"q/pal8os2v2-40sz.bmp", Expect::Reference, "pal8.png"},
    {"q/pal8rletrns.bmp", Expect::Reference, "pal8rletrns-b.png"},
    {"q/pal8rlecut.bmp", Expect::Reference, "pal8rlecut-b.png"},
    {"q/rgb24largepal.bmp", Expect::Reference, "rgb24.png"},
    {"q/rgb24lprof.bmp", Expect::Reference, "rgb24.png"},
    {"q/rgb32fakealpha.bmp", Expect::Reference, "rgb24.png"},
};

// The picture converted onto a 24-bit screen (blue, green, red, top row first, rows width * 3).
Bytes OnA24BitScreen(const SpritePicture& p) {
    // ScreenDepth is switched to 24 only for this copy and then restored. Rows are width × 3 bytes
    // with no padding.
    Bytes surface(static_cast<std::size_t>(p.width) * 3 * static_cast<std::size_t>(p.height));
    std::int32_t saved = ScreenDepth;
    ScreenDepth = 24;
    EXPECT_EQ(CopySpritePixels(p, surface.data(), p.width * 3, 0), 1);
    ScreenDepth = saved;
    return surface;
}

// Turns a reference PNG into the same byte layout the 24-bit copy produces.
Pixels Reference(const char* name) {
    FileBytes png = ReadFileBytes(CorpusPath(std::string("bmpsuite/reference/") + name));
    return ToBgr(ReadPngReference(png.data.get(), png.size), false);
}

TEST_F(SpritePictureRead, OneBitPicturesWithColouredTablesAreBlackWhereTheirFirstColourIs) {
    // pal1bg's table holds two colours; its reference shows the first where the bits are 0.
    FileBytes data = ReadFileBytes(CorpusPath("bmpsuite/g/pal1bg.bmp"));
    SpritePicture p = Read(data);
    ASSERT_TRUE(p);
    // The colour table follows the 54 header bytes, and its first entry is blue, green, red.
    const std::uint8_t* first = data.data.get() + 54;
    Pixels reference = Reference("pal1bg.png");
    Bytes expected;
    for (std::size_t i = 0; i < reference.bytes.size(); i += 3) {
        bool isFirst = reference.bytes[i] == first[0] && reference.bytes[i + 1] == first[1] &&
                       reference.bytes[i + 2] == first[2];
        // The run-time shows 1-bit pixels as black or white whatever the table's colours are, so
        // every reference pixel of the first colour must be black and any other white.
        expected.insert(expected.end(), 3, isFirst ? 0 : 255);
    }
    Bytes actual = OnA24BitScreen(p);
    // 127 × 64 pixels, rows of 127 × 3 = 381 bytes.
    ExpectSamePixels("bmp-pal1bg", actual.data(), 381, expected.data(), 381, 127, 64, 3);
    FreeSpritePicture(p);
}

TEST_F(SpritePictureRead, SixteenBitSamplesAreShiftedUpByThree) {
    // The suite's reference scales each 5-bit sample v to round(v * 255 / 31); the run-time
    // shifts it left by 3 instead, so v * 8 is what the surface must hold.
    FileBytes data = ReadFileBytes(CorpusPath("bmpsuite/g/rgb16.bmp"));
    SpritePicture p = Read(data);
    ASSERT_TRUE(p);
    Pixels reference = Reference("rgb16.png");
    Bytes expected;
    for (std::uint8_t sample : reference.bytes) {
        // Each reference sample is turned back into its 5-bit value, and the assert proves the
        // round trip. Example: 132 gives v = 16, which scales back to 132, and the run-time holds
        // 16 << 3 = 128.
        int v = (sample * 31 + 127) / 255;
        ASSERT_EQ((v * 255 + 15) / 31, sample) << "reference not a scaled 5-bit sample";
        expected.push_back(static_cast<std::uint8_t>(v << 3));
    }
    Bytes actual = OnA24BitScreen(p);
    ExpectSamePixels("bmp-rgb16", actual.data(), 381, expected.data(), 381, 127, 64, 3);
    FreeSpritePicture(p);
}

// Converts onto every screen the picture may meet, into buffers of exactly the surface's size.
void ConvertEverywhere(const SpritePicture& p) {
    const std::int32_t saved = ScreenDepth;
    for (std::int32_t depth : {8, 16, 24, 32}) {
        ScreenDepth = depth;
        std::size_t pitch = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(depth / 8);
        FileBytes surface = ExactCopy(Bytes(pitch * static_cast<std::size_t>(p.height)));
        CopySpritePixels(p, surface.data.get(), static_cast<std::int32_t>(pitch), 0);
    }
    ScreenDepth = saved;
}

// Reads one suite file and checks it against its entry (null: a questionable file without one).
void CheckSuiteFile(const std::string& file, const SuiteBmp* entry) {
    // Only questionable files may lack an entry, and they may be refused or read.
    const Expect expect = entry ? entry->expect : Expect::RefusedOrReads;
    FileBytes data = ReadFileBytes(CorpusPath("bmpsuite/" + file));
    ASSERT_TRUE(data.data);
    platform::ClearError();
    SpritePicture p = Read(data);
    if (!p) {
        const std::string error = platform::LastError();
        if (expect == Expect::Refused) {
            EXPECT_EQ(error, entry->detail);
        } else if (expect == Expect::RefusedOrReads) {
            // Any refusal of a file without an entry must still give a reason that starts with
            // "BMP: ".
            EXPECT_EQ(error.rfind("BMP: ", 0), 0u) << error;
        } else {
            ADD_FAILURE() << "refused: " << error;
        }
        return;
    }
    // The message reads entry->detail only when the check fails, that is when the expectation is
    // Refused, which only an entry can give.
    EXPECT_NE(expect, Expect::Refused) << "read, though it should be refused with " << entry->detail;
    ConvertEverywhere(p);
    if (expect == Expect::Reference || expect == Expect::InvertedReference) {
        Pixels expected = Reference(entry->detail);
        ASSERT_EQ(p.width, expected.width);
        ASSERT_EQ(p.height, expected.height);
        if (expect == Expect::InvertedReference)
            for (auto& b : expected.bytes) b = static_cast<std::uint8_t>(255 - b);
        Bytes actual = OnA24BitScreen(p);
        std::size_t row = static_cast<std::size_t>(p.width) * 3;
        ExpectSamePixels("bmp-" + file, actual.data(), row, expected.bytes.data(), row, p.width, p.height, 3);
    } else {
        // Files read without a reference must still report the suite's 127 × 64 size.
        EXPECT_EQ(p.width, 127);
        EXPECT_EQ(p.height, 64);
    }
    FreeSpritePicture(p);
}

// Walks every .bmp in the good, bad and questionable folders. Counting the files that matched an
// entry and comparing with the table's size checks that each entry names a real file.
TEST_F(SpritePictureRead, EveryBmpSuiteFileIsReadAsItsEntrySays) {
    std::size_t entriesFound = 0;
    for (std::string folder : {"g", "b", "q"}) {
        for (const auto& name : FilesIn(CorpusPath("bmpsuite/" + folder), ".bmp")) {
            const std::string file = folder + "/" + name;
            SCOPED_TRACE(file);
            const SuiteBmp* entry = nullptr;
            // A linear search in which the last matching entry wins.
            for (const SuiteBmp& e : kSuiteBmps) entry = file == e.file ? &e : entry;
            entriesFound += entry != nullptr;
            EXPECT_TRUE(entry || folder == "q") << "every good and bad file has an entry";
            CheckSuiteFile(file, entry);
        }
    }
    EXPECT_EQ(entriesFound, std::size(kSuiteBmps)) << "every entry names a file of the suite";
}

// A bitmap array is not taken as a BMP: no reader recognises it, so the refusal is the general
// image error.
TEST_F(SpritePictureRead, ABitmapArrayIsNotABmp) {
    FileBytes data = ReadFileBytes(CorpusPath("bmpsuite/x/ba-bm.bmp"));
    SpritePicture p = Read(data);
    EXPECT_FALSE(p);
    EXPECT_STREQ(platform::LastError(), "IMAGE: no decoder recognises the data");
}

}  // namespace
