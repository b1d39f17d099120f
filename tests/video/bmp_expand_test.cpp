/*
 * Checks ExpandBitmap and UnpackRunLengthIndices on BMPs built with MakeBmp, writing into blocks
 * prefilled with 0xCC so that bytes the code leaves alone show as kUntouched. Table entry i reads
 * back as Colour(i), so expected output is written as lists of indices. One list of run-length
 * streams drives both functions: UnpackRunLengthIndices must write the listed index rows, and
 * ExpandBitmap the same rows as colours.
 */
#include "video/bmp_expand.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/video/picture_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Colour table entries (blue, green, red, reserved) for index i: blue 10 + i, green 20 + i, red 30 + i.
Bytes Table(int entries) {
    Bytes table(static_cast<std::size_t>(entries) * 4, 0);
    for (std::size_t i = 0; i < table.size() / 4; ++i) {
        // Bytes wrap as uint8_t, e.g. entry 250 gets red 280 - 256 = 24; Colour wraps the same
        // way, so the two still agree for all 256 entries.
        for (std::size_t k = 0; k < 3; ++k) table[4 * i + k] = static_cast<std::uint8_t>(10 * (k + 1) + i);
    }
    return table;
}

Bytes Colour(int i) {
    return {static_cast<std::uint8_t>(10 + i), static_cast<std::uint8_t>(20 + i),
            static_cast<std::uint8_t>(30 + i)};
}

// Expands into a block of exactly stride x height bytes, filled with 0xCC first so that pixels left
// alone show.
Bytes Expand(const Bytes& bmp, std::size_t stride) {
    FileBytes data = ExactCopy(bmp);
    BmpView view{};
    // EXPECT rather than ASSERT, since an ASSERT cannot sit in a function that returns a value.
    EXPECT_TRUE(ReadBmpHeader(data.data.get(), data.size, view));
    // The block is stride times height bytes, so a stride wider than a row's pixels leaves 0xCC
    // bytes between rows.
    FileBytes block = ExactCopy(Bytes(stride * static_cast<std::size_t>(view.height), 0xCC));
    ExpandBitmap(view, block.data.get(), stride);
    return Bytes(block.data.get(), block.data.get() + block.size);
}

Bytes Unpack(const Bytes& bmp, std::size_t stride) {
    FileBytes data = ExactCopy(bmp);
    BmpView view{};
    EXPECT_TRUE(ReadBmpHeader(data.data.get(), data.size, view));
    FileBytes block = ExactCopy(Bytes(stride * static_cast<std::size_t>(view.height), 0xCC));
    UnpackRunLengthIndices(view, block.data.get(), stride);
    return Bytes(block.data.get(), block.data.get() + block.size);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes kBlack = {0, 0, 0};
const Bytes kWhite = {255, 255, 255};
const Bytes kUntouched = {0xCC, 0xCC, 0xCC};

TEST(ExpandBitmap, OneBitPicturesAreBlackAndWhiteWhateverTheirColourTable) {
    // A red and blue table; width 10: bits 1011 0010 01, rows padded to 4 bytes.
    Bytes redBlue = {0, 0, 255, 0, 255, 0, 0, 0};
    Bytes row = {0xB2, 0x40, 0xFF, 0xFF};
    // Stride 30 is exactly ten 3-byte pixels; set bits come out white and clear bits black, so the
    // red and blue table is ignored.
    Bytes rows = Expand(MakeBmp({10, 1, 1, 0, redBlue, row}), 30);
    EXPECT_EQ(rows, Concat({kWhite, kBlack, kWhite, kWhite, kBlack, kBlack, kWhite, kBlack, kBlack, kWhite}));
}

TEST(ExpandBitmap, FourBitPicturesTakeTheHighNibbleFirstAndStopAtTheWidth) {
    // 3 pixels (1, 2, 3): the low nibble of the second byte (15) is not a pixel.
    Bytes rows = Expand(MakeBmp({3, 1, 4, 0, Table(16), {0x12, 0x3F, 0, 0}}), 12);
    EXPECT_EQ(rows, Concat({Colour(1), Colour(2), Colour(3), kUntouched}));
}

TEST(ExpandBitmap, EightBitRowsSkipTheirPaddingAndKeepTheFileOrder) {
    // Two rows of 5 pixels, each padded with 3 bytes; expanded rows are 16 bytes apart.
    Bytes pixels = {0, 1, 2, 3, 4, 9, 9, 9, 4, 3, 2, 1, 0, 9, 9, 9};
    // Each 15-byte row is followed by one 0xCC byte of the 16-byte stride; the 9s lie past the
    // 5-entry table, so padding read as pixels would show up as black.
    Bytes rows = Expand(MakeBmp({5, 2, 8, 0, Table(5), pixels}), 16);
    Bytes pad = {0xCC};
    EXPECT_EQ(rows, Concat({Colour(0), Colour(1), Colour(2), Colour(3), Colour(4), pad, Colour(4), Colour(3),
                            Colour(2), Colour(1), Colour(0), pad}));
}

TEST(ExpandBitmap, IndicesPastTheColourTableAreBlack) {
    // Index 200 has no entry in a one-entry table, while index 0 still gets its colour.
    Bytes rows = Expand(MakeBmp({2, 1, 8, 0, Table(1), {0, 200, 0, 0}}), 6);
    EXPECT_EQ(rows, Concat({Colour(0), kBlack}));
}

struct RunLengthCase {
    const char* name;
    std::int32_t width;
    std::int32_t height;
    Bytes data;
    Bytes indices;  // expected index rows, bottom row first; 0xCC where nothing is written
};

// Streams follow BMP 8-bit run-length coding: a count then an index, or 0 followed by 0 (end of
// line), 1 (end of picture), 2 with x and y steps, or n of 3 or more literal indices padded to an
// even length. In "delta right and up" a 1 goes to (0,0), the step moves to (2,1), and the 2 lands
// at 1 * 3 + 2 = 5.
const RunLengthCase kRunLengthCases[] = {
    {"2 x 2: a run, end of line, a run, end of picture", 2, 2, {2, 5, 0, 0, 2, 7, 0, 1}, {5, 5, 7, 7}},
    {"absolute run with its padding byte", 4, 1, {0, 3, 1, 2, 3, 0, 1, 4, 0, 1}, {1, 2, 3, 4}},
    {"delta right and up", 3, 2, {1, 1, 0, 2, 1, 1, 1, 2, 0, 1}, {1, 0xCC, 0xCC, 0xCC, 0xCC, 2}},
    {"run longer than the row", 2, 2, {255, 6, 0, 1}, {6, 6, 0xCC, 0xCC}},
    {"absolute run longer than the row", 2, 1, {0, 5, 1, 2, 3, 4, 5, 0}, {1, 2}},
    {"delta past the last row", 2, 2, {0, 2, 0, 9, 3, 3, 1, 8}, {0xCC, 0xCC, 0xCC, 0xCC}},
    {"delta far past the row's end", 2, 2, {0, 2, 250, 0, 2, 4, 0, 0, 2, 5}, {0xCC, 0xCC, 5, 5}},
    {"more lines than the picture", 1, 2, {1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 1, 4}, {1, 2}},
    {"data ends inside an absolute run", 4, 1, {0, 4, 1, 2}, {0xCC, 0xCC, 0xCC, 0xCC}},
    {"data ends inside a delta", 2, 1, {1, 7, 0, 2, 1}, {7, 0xCC}},
    {"no end-of-picture code", 2, 1, {2, 3}, {3, 3}},
    {"odd byte left over", 2, 1, {2, 3, 0}, {3, 3}},
};

TEST(UnpackRunLengthIndices, WritesOnlyInsideThePicture) {
    for (const auto& c : kRunLengthCases) {
        SCOPED_TRACE(c.name);
        Bytes table = Table(256);
        Bytes bmp = MakeBmp({c.width, c.height, 8, 1, table, c.data});
        // Stride equals the width, so the block is just the index bytes row after row.
        EXPECT_EQ(Unpack(bmp, static_cast<std::size_t>(c.width)), c.indices);
    }
}

TEST(ExpandBitmap, RunLengthPicturesExpandTheSameIndices) {
    for (const auto& c : kRunLengthCases) {
        SCOPED_TRACE(c.name);
        Bytes expected;
        for (std::uint8_t index : c.indices) {
            // 0xCC stays untouched and every other index becomes its colour, so both functions
            // must skip the same places.
            Bytes pixel = index == 0xCC ? kUntouched : Colour(index);
            expected.insert(expected.end(), pixel.begin(), pixel.end());
        }
        Bytes bmp = MakeBmp({c.width, c.height, 8, 1, Table(256), c.data});
        EXPECT_EQ(Expand(bmp, static_cast<std::size_t>(c.width) * 3), expected);
    }
}

}  // namespace
