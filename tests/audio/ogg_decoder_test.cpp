/*
 * Tests the Ogg Vorbis decoder on the tune in MusicStream. It checks the values reported on
 * opening, reads made in one call or in many pieces, and the memory callbacks that feed the
 * decoder from a byte array. It also checks that other data is refused and that registration
 * happens once. Pages, PageChecksum, FirstPages and Link cut and rebuild Ogg pages, so a chained
 * stream with a damaged page can be built from the tune. Tests that allocate compare MainHeap's
 * live block count before and after.
 */
#include "audio/ogg_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "assets/assets.h"
#include "audio/sound_decoder.h"
#include "platform/core/error.h"
#include "tests/runtime/heap_fixture.h"

namespace {

constexpr std::uint32_t kTuneFrames = 2919914;
constexpr std::int32_t kTuneBytes = 11679656;  // frames x 2 channels x 2 bytes

// Each test starts from fresh run-time heaps and registers the decoder; registering again in a
// later test adds nothing, as the registration test shows.
class OggDecoder : public RuntimeHeaps {
  protected:
    void SetUp() override {
        RuntimeHeaps::SetUp();
        UseOGGSoundDecoder();
    }
    // OpenSoundDecoder takes a 32-bit length, so the tune's size is narrowed here.
    static std::uint32_t TuneSize() { return static_cast<std::uint32_t>(MusicStreamSize); }
};

std::vector<std::uint8_t> FileBytes(const char* path) {
    // A file that cannot be opened yields an empty vector.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST_F(OggDecoder, TheTuneOpensMeasuredAndReadsToItsEnd) {
    // Counted before opening, so the check after closing shows the decoder gave back every
    // MainHeap block it took.
    std::size_t liveBlocks = HeapLiveBlocks(MainHeap);
    SoundDecoderInstance* instance = OpenSoundDecoder(MusicStream, TuneSize());
    ASSERT_NE(instance, nullptr) << platform::LastError();
    EXPECT_NE(instance->decoder, nullptr);
    // A stream opened from memory has no file behind it.
    EXPECT_EQ(instance->file, nullptr);
    const SoundDecoder& decoder = *instance->decoder;
    EXPECT_EQ(decoder.channels(instance), 2);
    EXPECT_EQ(decoder.rate(instance), 44100);
    EXPECT_EQ(decoder.frames(instance), static_cast<std::int32_t>(kTuneFrames));

    // Asking for more than the stream holds delivers what it holds.
    std::vector<std::uint8_t> pcm(kTuneBytes + 10000);
    // The buffer is 10,000 bytes larger than the decoded tune, so this one read must stop at the
    // tune's end.
    EXPECT_EQ(decoder.read(instance, pcm.data(), static_cast<std::int32_t>(pcm.size())), kTuneBytes);
    EXPECT_EQ(decoder.read(instance, pcm.data(), 4096), 0) << "the end stays the end";
    CloseSoundDecoder(instance);
    EXPECT_EQ(HeapLiveBlocks(MainHeap), liveBlocks);
}

TEST_F(OggDecoder, ReadsContinueWhereTheLastStopped) {
    SoundDecoderInstance* whole = OpenSoundDecoder(MusicStream, TuneSize());
    // Two independent instances over the same bytes: one is read whole, the other in pieces.
    SoundDecoderInstance* pieces = OpenSoundDecoder(MusicStream, TuneSize());
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(pieces, nullptr);
    std::vector<std::uint8_t> expected(200000), actual(200000);
    ASSERT_EQ(whole->decoder->read(whole, expected.data(), 200000), 200000);
    std::int32_t done = 0;
    // The pieces, from 4 to 50,000 bytes, total 63,304; the remaining 136,696 come in one last
    // read.
    for (std::int32_t piece : {4, 1000, 4096, 8192, 12, 50000}) {
        ASSERT_EQ(pieces->decoder->read(pieces, actual.data() + done, piece), piece);
        done += piece;
    }
    ASSERT_EQ(pieces->decoder->read(pieces, actual.data() + done, 200000 - done), 200000 - done);
    EXPECT_EQ(actual, expected);
    CloseSoundDecoder(whole);
    CloseSoundDecoder(pieces);
}

TEST_F(OggDecoder, DataThatIsNotOggVorbisIsRefused) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
    };
    std::vector<std::uint8_t> png = FileBytes(CORPORA_DIR "/bmpsuite/reference/pal8.png");
    // Only the PNG is required to exist; an empty BMP vector must still be refused.
    ASSERT_FALSE(png.empty());
    std::vector<std::uint8_t> bmp = FileBytes(CORPORA_DIR "/bmpsuite/g/rgb24.bmp");
    const Case kCases[] = {
        {"a PNG picture", png},
        {"a BMP picture", bmp},
        {"an Ogg page tag alone", {'O', 'g', 'g', 'S'}},
        {"one byte", {0}},
    };
    std::size_t liveBlocks = HeapLiveBlocks(MainHeap);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> data = c.data;
        EXPECT_EQ(OpenSoundDecoder(data.data(), static_cast<std::uint32_t>(data.size())), nullptr);
        EXPECT_STREQ(platform::LastError(), "SOUND: no decoder takes the data");
    }
    EXPECT_EQ(HeapLiveBlocks(MainHeap), liveBlocks) << "a refused stream leaves nothing allocated";
}

TEST(OggDecoderRegistration, TheFirstCallRegistersAndLaterOnesDoNothing) {
    // A fresh process, so no earlier test has registered the plug-in already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits 0 only when the first call added one decoder and the two later calls added
    // none.
    EXPECT_EXIT(
        {
            int before = SoundDecoderCount();
            UseOGGSoundDecoder();
            int once = SoundDecoderCount();
            UseOGGSoundDecoder();
            UseOGGSoundDecoder();
            std::exit(once == before + 1 && SoundDecoderCount() == once ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(OggDecoder, MemoryCallbacksStayInsideTheData) {
    SoundDecoderInstance* instance = OpenSoundDecoder(MusicStream, TuneSize());
    ASSERT_NE(instance, nullptr);
    std::uint8_t buffer[16];
    // A seek to the end succeeds and puts the position at the stream's size, leaving nothing to
    // read.
    EXPECT_EQ(MemorySeek(instance, 0, SEEK_END), 0);
    EXPECT_EQ(MemoryTell(instance), static_cast<long>(TuneSize()));
    EXPECT_EQ(MemoryRead(buffer, 1, sizeof buffer, instance), 0u);

    EXPECT_EQ(MemorySeek(instance, -4, SEEK_END), 0);
    EXPECT_EQ(MemoryRead(buffer, 1, sizeof buffer, instance), 4u) << "a read near the end is cut short";
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 4),
              std::vector<std::uint8_t>(MusicStream + TuneSize() - 4, MusicStream + TuneSize()));

    EXPECT_EQ(MemorySeek(instance, 10, SEEK_SET), 0);
    EXPECT_EQ(MemorySeek(instance, 5, SEEK_CUR), 0);
    EXPECT_EQ(MemoryTell(instance), 15);
    EXPECT_EQ(MemorySeek(instance, 99, 7), 0);  // an unknown origin leaves the position
    EXPECT_EQ(MemoryTell(instance), 15);
    EXPECT_EQ(MemoryRead(buffer, 1, 2, instance), 2u);
    EXPECT_EQ(buffer[0], MusicStream[15]);

    // Before the start wraps to far past the end, which reads nothing.
    EXPECT_EQ(MemorySeek(instance, -100, SEEK_SET), 0);
    EXPECT_EQ(MemoryRead(buffer, 1, sizeof buffer, instance), 0u);
    EXPECT_EQ(MemorySeek(instance, (std::int64_t{1} << 32) + 3, SEEK_SET), 0);  // keeps the low 32 bits
    EXPECT_EQ(MemoryTell(instance), 3);
    // Closing the memory stream rewinds it to 0, and the instance still has to go through
    // CloseSoundDecoder.
    EXPECT_EQ(MemoryClose(instance), 0);
    EXPECT_EQ(MemoryTell(instance), 0);
    CloseSoundDecoder(instance);
}

namespace {

// Ogg pages of a stream, walked by their headers.
std::vector<std::pair<std::size_t, std::size_t>> Pages(const std::vector<std::uint8_t>& stream) {
    std::vector<std::pair<std::size_t, std::size_t>> pages;
    // Byte 26 of the 27-byte page header counts the segment lengths that follow it, and those
    // lengths add up to the body. Segments of 255, 255 and 10 give 27 + 3 + 520 = 550 bytes. Fewer
    // than 27 remaining bytes end the walk.
    for (std::size_t at = 0; at + 27 <= stream.size();) {
        std::size_t length = 27 + stream[at + 26];
        for (std::size_t k = 0; k < stream[at + 26]; ++k) length += stream[at + 27 + k];
        pages.emplace_back(at, length);
        at += length;
    }
    return pages;
}

std::uint32_t PageChecksum(const std::uint8_t* page, std::size_t length) {
    // Ogg's page checksum: CRC-32 with polynomial 0x04C11DB7, starting at 0, most significant bit
    // first, with no final inversion.
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t byte = i >= 22 && i < 26 ? 0 : page[i];  // the checksum field counts as 0
        crc ^= std::uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// The first pages of a stream, the last of them marked as its end.
std::vector<std::uint8_t> FirstPages(const std::vector<std::uint8_t>& stream, std::size_t count) {
    const auto pages = Pages(stream);
    // pages.at throws when count is 0 or the stream has fewer than count pages.
    const auto [at, length] = pages.at(count - 1);
    std::vector<std::uint8_t> cut(stream.begin(), stream.begin() + std::ptrdiff_t(at + length));
    // Byte 5 holds the header type flags, and 4 is the end-of-stream flag.
    cut[at + 5] |= 4;  // end of stream
    return cut;
}

// The stream under another serial number with its checksums made right again; the body of
// page `damaged` (if any) is then spoiled, so that page no longer passes its checksum.
std::vector<std::uint8_t> Link(std::vector<std::uint8_t> stream, std::uint32_t serial,
                               std::size_t damaged = 0) {
    std::size_t index = 0;
    for (auto [at, length] : Pages(stream)) {
        // Bytes 14 to 17 hold the serial number, little-endian; a new serial makes each copy a
        // separate link of a chain.
        for (int i = 0; i < 4; ++i) stream[at + 14 + i] = std::uint8_t(serial >> (8 * i));
        // The checksum is taken after the serial changes, so every page passes again.
        const std::uint32_t crc = PageChecksum(stream.data() + at, length);
        for (int i = 0; i < 4; ++i) stream[at + 22 + i] = std::uint8_t(crc >> (8 * i));
        // The damage follows the new checksum, so only this page fails; page 0 cannot be chosen,
        // since 0 means no damage.
        if (damaged != 0 && index == damaged) {
            for (std::size_t i = at + length / 2; i < at + length / 2 + 16; ++i) stream[i] ^= 0xA5;
        }
        ++index;
    }
    return stream;
}

std::int32_t ReadAll(const std::vector<std::uint8_t>& stream) {
    SoundDecoderInstance* instance = OpenSoundDecoder(stream.data(), std::uint32_t(stream.size()));
    if (!instance) return -1;
    // One read into 8,388,608 bytes returns what was decoded; -1 marks a refused stream.
    std::vector<std::uint8_t> pcm(1 << 23);
    std::int32_t read = instance->decoder->read(instance, pcm.data(), std::int32_t(pcm.size()));
    CloseSoundDecoder(instance);
    return read;
}

}  // namespace

// A chain of three links cut from the tune, the middle one with a spoiled page: reading
// skips what is lost, goes on into the third link and ends at the chain's end.
TEST_F(OggDecoder, ADamagedChainIsReadPastTheDamageToItsEnd) {
    const std::vector<std::uint8_t> tune(MusicStream, MusicStream + MusicStreamSize);
    // Twelve pages, the last flagged as the stream's end.
    const std::vector<std::uint8_t> part = FirstPages(tune, 12);
    // one is the decoded length of a whole link, the yardstick for the chain.
    const std::int32_t one = ReadAll(Link(part, 0x1111));
    ASSERT_GT(one, 0);
    std::vector<std::uint8_t> chain = Link(part, 0x1111);
    // The middle link has page 6 spoiled, and each link carries its own serial.
    for (const auto& link : {Link(part, 0x2222, 6), Link(part, 0x3333)})
        chain.insert(chain.end(), link.begin(), link.end());
    const std::int32_t read = ReadAll(chain);
    ASSERT_GE(read, 0) << platform::LastError();
    EXPECT_GE(read, 2 * one) << "the first and the last link are whole";
    EXPECT_LT(read, 3 * one) << "the spoiled page is missing";
}
