/*
 * Exercises the sound layer, which turns RIFF wave images, Ogg data and data taken by a registered
 * decoder plug-in into a numbered record holding a device buffer, then plays, loops, layers and
 * frees those records on the headless platform. The Sounds fixture registers a fake decoder once
 * per process. That decoder reads its announced channels, frames, rate and delivery from the data
 * itself, so tests can reach the size cap, short reads, refused formats and memory failure, and
 * can count decoder closes. The tune is checked byte for byte against an independent vorbisfile
 * decode of the same file. Failures are checked through LastError and through the record left
 * under the number.
 */
#include "audio/sound.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "assets/assets.h"
#include "audio/sound_decoder.h"
#include "platform/modules/modules.h"
#include "runtime/event_pump.h"
#include "runtime/runtime_heaps.h"
#include "tests/audio/sound_fixture.h"

using platform::DSBSTATUS_LOOPING;
using platform::DSBSTATUS_PLAYING;
using platform::LastError;

namespace {

// The file on disk is what TheEmbeddedTuneIsTheCommittedFile compares MusicStream against, so the
// reference decode and CatchSound see the same bytes.
constexpr char kTunePath[] = TEST_SOURCE_DIR "/../assets/music.ogg";

// The tune decoded straight from its file, the way any vorbisfile client would.
std::vector<std::uint8_t> ReferenceDecode(const char* path) {
    OggVorbis_File file;
    // A file that fails to open gives an empty vector, so the size assertion fails instead of the
    // comparison running on nothing.
    if (ov_fopen(path, &file) < 0) return {};
    std::vector<std::uint8_t> pcm;
    char chunk[4096];
    int section = 0;
    // The arguments ask for little-endian, 16-bit, signed samples, the format the layer's buffer
    // is asserted to hold. A return of 0 is end of stream, OV_HOLE is skipped, and any other
    // negative value stops the decode with what was read so far.
    for (long got; (got = ov_read(&file, chunk, sizeof chunk, 0, 2, 1, &section)) != 0;) {
        if (got > 0)
            pcm.insert(pcm.end(), chunk, chunk + got);
        else if (got != OV_HOLE)
            break;
    }
    // Releases everything ov_fopen set up, on the success path only since a failed open returns
    // early.
    ov_clear(&file);
    return pcm;
}

std::uint32_t Status(platform::SoundBuffer* buffer) {
    std::uint32_t status = 0;
    // A result of 0 means stopped; the tests compare against DSBSTATUS_PLAYING alone or combined
    // with DSBSTATUS_LOOPING.
    buffer->GetStatus(&status);
    return status;
}

std::uint32_t Cursor(platform::SoundBuffer* buffer) {
    std::uint32_t play = 0;
    // Only the play cursor is wanted, so the write cursor pointer is null. The value is in bytes:
    // 300 rendered stereo 16-bit frames read as 1200.
    buffer->GetCurrentPosition(&play, nullptr);
    return play;
}

int VoiceCount(const SoundRecord* record) {
    int count = 0;
    // Walks from the newest voice through the older links until the list ends.
    for (ListNode* node = record->voices; node; node = node->older) ++count;
    return count;
}

// A decoder plug-in that announces whatever its data says: "FAKE", then channels, frames,
// rate and how many bytes read delivers (-1: all asked for; -2: read fails).
struct FakeHeader {
    // Copied raw out of the data by memcpy, so FakeData and FakeOpen must keep using this same
    // struct for the layout to agree.
    char magic[4];
    std::int32_t channels, frames, rate, deliver;
};
struct FakeInstance {
    // The header must stay the first member: FakeOpen hands out its address and Fake casts that
    // address back to the whole instance.
    SoundDecoderInstance header;
    FakeHeader announced;
};
// Bumped by FakeClose and reset in SetUp and per case, so a test can demand exactly one close per
// caught or refused image.
int fakeCloses = 0;

// Truncates to 8 bits, for example offset 9 gives 286, stored as 30. Because FakeRead restarts at
// offset 0 on each call, PatternBytes(n) matches only when one read fills the buffer.
std::uint8_t Pattern(std::int64_t offset) { return static_cast<std::uint8_t>(offset * 31 + 7); }

SoundDecoderInstance* FakeOpen(const void* address, std::uint32_t length) {
    FakeHeader header;
    // Declining with null leaves the data to other decoders, as happens for data that is too short
    // or does not start with the magic.
    if (length < sizeof header) return nullptr;
    std::memcpy(&header, address, sizeof header);
    if (std::memcmp(header.magic, "FAKE", 4) != 0) return nullptr;
    // Value-initialises the instance's header and returns its address. The allocation belongs to
    // the layer until it calls FakeClose.
    return &(new FakeInstance{{}, header})->header;
}
FakeInstance* Fake(SoundDecoderInstance* instance) { return reinterpret_cast<FakeInstance*>(instance); }
std::int32_t FakeRead(SoundDecoderInstance* instance, void* destination, std::int32_t count) {
    std::int32_t deliver = Fake(instance)->announced.deliver;
    if (deliver == -2) return -1;
    // deliver -1 gives every byte asked for, and -2 has already returned -1 as a failure.
    // Otherwise the call is capped, so deliver 500 with count 2000 yields 500.
    std::int32_t n = deliver < 0 ? count : std::min(count, deliver);
    auto* out = static_cast<std::uint8_t*>(destination);
    for (std::int32_t i = 0; i < n; ++i) out[i] = Pattern(i);
    return n;
}
std::int32_t FakeChannels(SoundDecoderInstance* instance) { return Fake(instance)->announced.channels; }
std::int32_t FakeFrames(SoundDecoderInstance* instance) { return Fake(instance)->announced.frames; }
std::int32_t FakeRate(SoundDecoderInstance* instance) { return Fake(instance)->announced.rate; }
void FakeClose(SoundDecoderInstance* instance) {
    ++fakeCloses;
    delete Fake(instance);
}
// Aggregate initialisation, so the entries must follow SoundDecoder's member order: open, read,
// channels, frames, rate, close.
const SoundDecoder kFakeDecoder = {FakeOpen, FakeRead, FakeChannels, FakeFrames, FakeRate, FakeClose};

std::vector<std::uint8_t> FakeData(std::int32_t channels, std::int32_t frames, std::int32_t rate,
                                   std::int32_t deliver) {
    // The image is exactly the 20-byte header and nothing else, so any bytes the layer reads
    // beyond it would come from outside the vector.
    FakeHeader header{{'F', 'A', 'K', 'E'}, channels, frames, rate, deliver};
    std::vector<std::uint8_t> data(sizeof header);
    std::memcpy(data.data(), &header, sizeof header);
    return data;
}

class Sounds : public SoundLayer {
  protected:
    void SetUp() override {
        SoundLayer::SetUp();
        // A function-local static runs the registration once even though SetUp runs for every
        // test; the assertion re-checks the stored result each time.
        static bool fakeRegistered = RegisterSoundDecoder(&kFakeDecoder);
        ASSERT_TRUE(fakeRegistered);
        fakeCloses = 0;
    }

    static std::vector<std::uint8_t> PatternBytes(std::int64_t count) {
        // The bytes a single FakeRead of count bytes produces, used as the expected head of a
        // decoded buffer.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
        for (std::int64_t i = 0; i < count; ++i) bytes[static_cast<std::size_t>(i)] = Pattern(i);
        return bytes;
    }
};

}  // namespace

TEST(SoundLifecycle, EndSoundWithoutInitSoundDoesNothing) {
    // No InitSound is called here, so EndSound must cope with a layer that never started: nothing
    // loaded, catches and plays refused.
    platform::headless::Install();
    EndSound();
    EXPECT_EQ(platform::ModuleLoadCount("DSOUND.DLL"), 0);
    EXPECT_EQ(CatchSound(DynamicNumber, "RIFF", 4), 0);
    EXPECT_STREQ(LastError(), "SOUND: no sound device");
    EXPECT_EQ(PlaySound(0, 0), 0);
}

TEST_F(SoundLayer, InitSoundBindsTheDeviceToTheScreenWindowOnce) {
    EXPECT_NE(ScreenWindow, nullptr);
    EXPECT_TRUE(platform::headless::AudioOpen());
    EXPECT_EQ(platform::ModuleLoadCount("DSOUND.DLL"), 1);
    // A second InitSound returns the same registry and loads the module no second time.
    EXPECT_EQ(InitSound(), sounds);  // a second call keeps the registry and the device
    EXPECT_EQ(platform::ModuleLoadCount("DSOUND.DLL"), 1);
    EndSound();
    EXPECT_FALSE(platform::headless::AudioOpen());
    EXPECT_EQ(platform::ModuleLoadCount("DSOUND.DLL"), 0);
}

TEST(SoundLifecycle, AFailedInitSoundGivesBackWhatItTookAndCanBeRetried) {
    platform::headless::Install();
    StartRuntimeHeaps();
    // Withholding the module makes the first InitSound fail while loading; the later counts of 0
    // show nothing stays loaded.
    platform::headless::Withhold("DSOUND.DLL");
    EXPECT_EQ(InitSound(), nullptr);
    EXPECT_STREQ(LastError(), "headless: back end withheld");

    platform::headless::Install();  // offered again, but the output is taken
    // Opening the output directly first makes the layer's own open fail after the module is
    // offered again.
    ASSERT_TRUE(platform::headless::OpenAudio([](std::int16_t*, std::uint32_t, void*) {}, nullptr));
    EXPECT_EQ(InitSound(), nullptr);
    EXPECT_STREQ(LastError(), "headless audio: the output is already open");
    EXPECT_EQ(platform::ModuleLoadCount("DSOUND.DLL"), 0);
    platform::headless::CloseAudio();

    // Once the output is closed the same call succeeds, so neither failure left state behind that
    // blocks a retry.
    EXPECT_NE(InitSound(), nullptr);
    EXPECT_EQ(platform::ModuleLoadCount("DSOUND.DLL"), 1);
    EndSound();
    EXPECT_EQ(platform::ModuleLoadCount("DSOUND.DLL"), 0);
    EndRuntimeHeaps();
}

TEST_F(Sounds, TheTuneDecodesCompletelyIntoOneBuffer) {
    std::size_t liveBlocks = HeapLiveBlocks(MainHeap);
    ObjectNumber tune = CatchSound(DynamicNumber, MusicStream, static_cast<std::uint32_t>(MusicStreamSize));
    ASSERT_NE(tune, 0) << LastError();
    // The live block count is back where it was, so the temporary PCM block and the decoder
    // instance are released once the buffer is filled.
    EXPECT_EQ(HeapLiveBlocks(MainHeap), liveBlocks) << "the PCM block and the decoder instance are freed";

    SoundRecord* record = Record(tune);
    // A dynamic handle is the record's address, which is why Record(tune) must equal the handle
    // itself.
    ASSERT_EQ(static_cast<void*>(record), reinterpret_cast<void*>(tune));
    EXPECT_EQ(record->frequency, 44100u);
    EXPECT_EQ(record->pan, 0);
    EXPECT_EQ(record->volume, 0);
    EXPECT_EQ(record->voices, nullptr);
    platform::WaveFormat format = FormatOf(record->buffer);
    EXPECT_EQ(format.wFormatTag, 1);
    EXPECT_EQ(format.nChannels, 2);
    EXPECT_EQ(format.nSamplesPerSec, 44100u);
    // 44100 frames per second times 4 bytes per frame (2 channels of 16 bits) gives 176400; the
    // block align of 4 is that same frame size.
    EXPECT_EQ(format.nAvgBytesPerSec, 176400u);
    EXPECT_EQ(format.nBlockAlign, 4);
    EXPECT_EQ(format.wBitsPerSample, 16);

    std::vector<std::uint8_t> pcm = BufferBytes(record->buffer);
    ASSERT_EQ(pcm.size(), 11679656u);  // 2,919,914 frames of 4 bytes
    std::vector<std::uint8_t> reference = ReferenceDecode(kTunePath);
    // std::mismatch reads as many reference bytes as pcm holds, so the sizes are asserted equal
    // first.
    ASSERT_EQ(reference.size(), pcm.size());
    auto mismatch = std::mismatch(pcm.begin(), pcm.end(), reference.begin());
    EXPECT_TRUE(mismatch.first == pcm.end()) << "first difference at byte " << (mismatch.first - pcm.begin());
}

TEST_F(Sounds, TheEmbeddedTuneIsTheCommittedFile) {
    std::ifstream file(kTunePath, std::ios::binary);
    // The doubled parentheses keep the first iterator argument from being parsed as a function
    // declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), MusicStreamSize);
    EXPECT_EQ(std::memcmp(bytes.data(), MusicStream, MusicStreamSize), 0);
}

TEST_F(Sounds, PlayRestartsFromTheBeginningAndLoopsOnRequest) {
    std::vector<std::int16_t> ramp = Ramp(1000);
    std::vector<std::uint8_t> image = StereoWave(ramp);
    ObjectNumber sound = CatchSound(DynamicNumber, image.data(), static_cast<std::uint32_t>(image.size()));
    ASSERT_NE(sound, 0) << LastError();
    platform::SoundBuffer* buffer = Record(sound)->buffer;

    EXPECT_EQ(PlaySound(sound, kSoundLoop), 1);
    Render(300);
    // 300 frames of 4 bytes put the play cursor at byte 1200.
    EXPECT_EQ(Cursor(buffer), 1200u);
    EXPECT_EQ(PlaySound(sound, kSoundLoop), 1);  // already looping: back to the start, still looping
    EXPECT_EQ(Cursor(buffer), 0u);
    EXPECT_EQ(Status(buffer), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(Render(1), (std::vector<std::int16_t>{ramp[0], ramp[1]}));
    // 2500 frames run well past the end of the buffer, which a looping buffer survives still
    // playing.
    Render(2500);
    EXPECT_EQ(Status(buffer), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);

    EXPECT_EQ(PlaySound(sound, 0), 1);  // once, from the beginning
    EXPECT_EQ(Status(buffer), DSBSTATUS_PLAYING);
    std::vector<std::int16_t> once = Render(1010);
    EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), once.begin()));
    // Of the 2020 samples from 1010 frames, the last 20 come after the sound ended and must be
    // silence.
    EXPECT_EQ(std::count(once.begin() + 2000, once.end(), 0), 20);
    // A once-through sound stops itself at its end, leaving status 0, yet a later PlaySound
    // restarts it.
    EXPECT_EQ(Status(buffer), 0u);
    EXPECT_EQ(PlaySound(sound, 0), 1);  // ready to play again
    EXPECT_EQ(Render(1), (std::vector<std::int16_t>{ramp[0], ramp[1]}));

    // Neither value is a live handle, and both calls return 0.
    EXPECT_EQ(PlaySound(sound + 8, 0), 0);  // no such handle
    EXPECT_EQ(PlaySound(7, 0), 0);
    EXPECT_STREQ(LastError(), "SOUND: no such sound");
}

TEST_F(Sounds, ExtraVoicesPlayOverTheSameSamplesAndArePrunedOnceEnded) {
    // 200 samples of value 1000, which the fixture makes into 100 stereo frames.
    std::vector<std::uint8_t> image = StereoWave(std::vector<std::int16_t>(200, 1000));  // 100 frames
    ObjectNumber sound = CatchSound(DynamicNumber, image.data(), static_cast<std::uint32_t>(image.size()));
    ASSERT_NE(sound, 0) << LastError();
    SoundRecord* record = Record(sound);

    EXPECT_NE(PlaySound(sound, kSoundExtraVoice), 0);
    EXPECT_NE(PlaySound(sound, kSoundExtraVoice), 0);
    EXPECT_EQ(VoiceCount(record), 2);
    EXPECT_EQ(Status(record->buffer), 0u) << "the sound's own buffer is not touched";
    // Two voices over the same samples mix by summing, so each channel reads 1000 + 1000.
    EXPECT_EQ(Render(1), (std::vector<std::int16_t>{2000, 2000}));

    // 200 frames outlast the 100-frame sound, so both voices have stopped.
    Render(200);  // both have ended
    EXPECT_NE(PlaySound(sound, kSoundExtraVoice), 0);
    // Adding a voice first prunes ended voices, so only the new voice is left.
    EXPECT_EQ(VoiceCount(record), 1) << "the two ended voices were released first";

    // A looping voice still plays, so it survives pruning until its sound is freed.
    EXPECT_NE(PlaySound(sound, kSoundExtraVoice | kSoundLoop), 0);
    // 300 frames end the once-through voice added just before, while the looping one keeps going.
    Render(300);
    EXPECT_NE(PlaySound(sound, kSoundExtraVoice), 0);
    EXPECT_EQ(VoiceCount(record), 2);
    // The looping survivor and the new voice together give 2000 per channel again.
    EXPECT_EQ(Render(1), (std::vector<std::int16_t>{2000, 2000}));

    FreeSound(sound);
    // Freeing the sound silences its extra voices too, and afterwards its handle is refused.
    EXPECT_EQ(Render(1), (std::vector<std::int16_t>{0, 0}));
    EXPECT_EQ(PlaySound(sound, kSoundExtraVoice), 0);
}

TEST_F(Sounds, AnExtraVoiceTakesTheRecordsRateVolumeAndPan) {
    std::vector<std::uint8_t> image = StereoWave({0, 0, 16384, 16384, 16384, 16384});
    // A fixed number, so the record is looked up by 3 rather than by a returned address.
    ObjectNumber sound = CatchSound(3, image.data(), static_cast<std::uint32_t>(image.size()));
    ASSERT_NE(sound, 0) << LastError();
    SoundRecord* record = Record(3);
    // The record is changed after the catch; the values are expected on the extra voice's buffer,
    // so they are read from the record when the voice is made.
    record->frequency = 22050;
    record->volume = -600;
    record->pan = 10000;
    // The nonzero result of an extra-voice play is treated as a pointer to the voice's buffer
    // pointer.
    auto* payload = reinterpret_cast<platform::SoundBuffer**>(PlaySound(3, kSoundExtraVoice));
    ASSERT_NE(payload, nullptr);
    std::uint32_t frequency = 0;
    std::int32_t volume = 0, pan = 0;
    (*payload)->GetFrequency(&frequency);
    (*payload)->GetVolume(&volume);
    (*payload)->GetPan(&pan);
    EXPECT_EQ(frequency, 22050u);
    EXPECT_EQ(volume, -600);
    EXPECT_EQ(pan, 10000);
    // Half speed: 0, the midpoint 8192, then 16384; -6 dB on the right (gain 32846), left silent.
    EXPECT_EQ(Render(3), (std::vector<std::int16_t>{0, 0, 0, 4105, 0, 8211}));
}

TEST_F(Sounds, CatchingUnderAUsedNumberKeepsTheOldSoundUnlessTheNewOneIsMade) {
    std::vector<std::uint8_t> first = StereoWave(std::vector<std::int16_t>(200, 3000));
    std::vector<std::uint8_t> second = StereoWave(std::vector<std::int16_t>(200, -700));
    ASSERT_NE(CatchSound(5, first.data(), static_cast<std::uint32_t>(first.size())), 0);
    platform::SoundBuffer* old = Record(5)->buffer;
    ASSERT_EQ(PlaySound(5, kSoundLoop), 1);

    const std::uint8_t notSound[] = {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'};
    // A failed catch under a used number must not touch the sound already there, which goes on
    // looping.
    EXPECT_EQ(CatchSound(5, notSound, sizeof notSound), 0);
    EXPECT_STREQ(LastError(), "SOUND: no decoder takes the data");
    ASSERT_NE(Record(5), nullptr);
    EXPECT_EQ(Record(5)->buffer, old);
    EXPECT_EQ(Render(1), (std::vector<std::int16_t>{3000, 3000}));

    ObjectNumber result = CatchSound(5, second.data(), static_cast<std::uint32_t>(second.size()));
    // For a fixed number the result is expected to equal the new buffer's address.
    EXPECT_EQ(result, reinterpret_cast<ObjectNumber>(Record(5)->buffer));
    // The replaced sound was freed with its loop, and the new one is silent until it is played.
    EXPECT_EQ(Render(1), (std::vector<std::int16_t>{0, 0})) << "the old sound was freed, the new one waits";
    ASSERT_EQ(PlaySound(5, 0), 1);
    EXPECT_EQ(Render(1), (std::vector<std::int16_t>{-700, -700}));
}

TEST_F(Sounds, EachDynamicSoundHasItsOwnHandle) {
    std::vector<std::uint8_t> a = StereoWave(std::vector<std::int16_t>(8, 100));
    std::vector<std::uint8_t> b = StereoWave(std::vector<std::int16_t>(8, 20));
    ObjectNumber first = CatchSound(DynamicNumber, a.data(), static_cast<std::uint32_t>(a.size()));
    ObjectNumber second = CatchSound(DynamicNumber, b.data(), static_cast<std::uint32_t>(b.size()));
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(PlaySound(first, 0), 1);
    EXPECT_EQ(PlaySound(second, 0), 1);
    // Both sounds play at once, so the mix is 100 + 20.
    EXPECT_EQ(Render(1), (std::vector<std::int16_t>{120, 120}));
    FreeSound(first);
    EXPECT_EQ(PlaySound(first, 0), 0);
    EXPECT_EQ(PlaySound(second, 0), 1);
    EXPECT_EQ(Render(1), (std::vector<std::int16_t>{20, 20}));
    // FreeSound on a handle already freed must do nothing.
    FreeSound(first);  // a second free finds nothing
}

TEST_F(Sounds, WaveImagesAreReadChunkByChunk) {
    const std::vector<std::int16_t> samples = {1, -2, 300, -400};
    const std::vector<std::uint8_t> data = WaveImage::Samples(samples);
    std::vector<std::uint8_t> format18 = WaveImage::FormatBody(1, 8, 11025);
    // Two zero bytes make the fmt body 18 bytes long, with cbSize 0.
    format18.insert(format18.end(), {0, 0});  // cbSize
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
        // Only 0 is special: any nonzero value means the whole image size is passed.
        std::uint32_t length;  // 0: the form without a length
        std::uint16_t channels;
        std::vector<std::uint8_t> data;
    };
    std::vector<Case> cases = {
        {"fmt and data", WaveImage().Format(2, 16, 44100).Chunk("data", data).Bytes(), 1, 2, data},
        {"a list chunk between",
         WaveImage()
             .Format(2, 16, 44100)
             .Chunk("LIST", {'I', 'N', 'F', 'O', 0, 0})
             .Chunk("data", data)
             .Bytes(),
         1, 2, data},
        {"an odd chunk has no pad byte",
         WaveImage().Format(2, 16, 44100).Chunk("odd ", {1, 2, 3}).Chunk("data", data).Bytes(), 1, 2, data},
        {"an 18-byte fmt chunk",
         WaveImage().Chunk("fmt ", format18).Chunk("data", {1, 2, 3, 4, 5}).Bytes(),
         1,
         1,
         {1, 2, 3, 4, 5}},
        {"a chunk after data",
         WaveImage().Format(2, 16, 44100).Chunk("data", data).Chunk("junk", {9, 9}).Bytes(), 1, 2, data},
        {"without a length", WaveImage().Format(1, 16, 8000).Chunk("LIST", {7}).Chunk("data", data).Bytes(),
         0, 1, data},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A length of 0 makes the layer bound the image by its own RIFF size instead.
        std::uint32_t length = c.length == 0 ? 0 : static_cast<std::uint32_t>(c.image.size());
        ObjectNumber sound = CatchSound(DynamicNumber, c.image.data(), length);
        ASSERT_NE(sound, 0) << LastError();
        EXPECT_EQ(BufferBytes(Record(sound)->buffer), c.data);
        EXPECT_EQ(FormatOf(Record(sound)->buffer).nChannels, c.channels);
        FreeSound(sound);
    }
}

TEST_F(Sounds, DamagedWaveImagesFailAndLeaveTheSoundUnderTheirNumber) {
    std::vector<std::uint8_t> good = StereoWave(std::vector<std::int16_t>(8, 4321));
    ASSERT_NE(CatchSound(5, good.data(), static_cast<std::uint32_t>(good.size())), 0);
    platform::SoundBuffer* kept = Record(5)->buffer;
    std::vector<std::uint8_t> fmt = WaveImage::FormatBody(2, 16, 44100);
    std::vector<std::uint8_t> badAlign = WaveImage::FormatBody(1, 8, 8000);
    // Byte 12 of the fmt body is the low byte of block align; mono 8-bit needs 1, so 2 disagrees
    // with the channels and bits.
    badAlign[12] = 2;
    std::vector<std::uint8_t> noDataHeader = WaveImage().Format(2, 16, 44100).Bytes();
    std::vector<std::uint8_t> cutHeader = noDataHeader;
    // Ends with the "data" tag but no size field, which counts as no data chunk rather than a
    // chunk running past the end.
    cutHeader.insert(cutHeader.end(), {'d', 'a', 't', 'a'});
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
        const char* error;
    };
    const char* pastEnd = "SOUND: a chunk runs past the end of the data";
    const Case kCases[] = {
        {"only the RIFF tag", {'R', 'I', 'F', 'F'}, "SOUND: the RIFF image ends before its first chunk"},
        {"cut inside the first chunk header",
         {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't'},
         "SOUND: the RIFF image ends before its first chunk"},
        {"no fmt chunk first", WaveImage().Chunk("LIST", {1, 2}).Chunk("fmt ", fmt).Bytes(),
         "SOUND: the RIFF image does not start with \"fmt \""},
        {"fmt runs past the end", WaveImage().Chunk("fmt ", 1000, fmt).Bytes(), pastEnd},
        {"fmt size near 4 GiB", WaveImage().Chunk("fmt ", 0xFFFFFFF8u, fmt).Bytes(), pastEnd},
        {"list runs past the end", WaveImage().Format(2, 16, 44100).Chunk("LIST", 0xFFFFFFFFu, {1}).Bytes(),
         pastEnd},
        {"data runs past the end",
         WaveImage().Format(2, 16, 44100).Chunk("data", 9, {1, 2, 3, 4, 5, 6, 7, 8}).Bytes(), pastEnd},
        {"no data chunk", noDataHeader, "SOUND: the RIFF image has no \"data\" chunk"},
        {"cut inside the data header", cutHeader, "SOUND: the RIFF image has no \"data\" chunk"},
        {"block align disagrees", WaveImage().Chunk("fmt ", badAlign).Chunk("data", {1, 2, 3, 4}).Bytes(),
         "DSOUND: unsupported wave format"},
        {"fmt chunk too short",
         WaveImage().Chunk("fmt ", {1, 0, 2, 0, 0x44, 0xAC, 0, 0}).Chunk("data", {1, 2, 3, 4}).Bytes(),
         "DSOUND: unsupported wave format"},
        {"empty data", WaveImage().Format(2, 16, 44100).Chunk("data", {}).Bytes(), "DSOUND: bad buffer size"},
    };
    // The block count is taken before the damaged images, so none of the failures may leak heap
    // memory.
    std::size_t liveBlocks = HeapLiveBlocks(MainHeap);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> image = c.image;  // exactly its size, so any overread is caught
        EXPECT_EQ(CatchSound(5, image.data(), static_cast<std::uint32_t>(image.size())), 0);
        EXPECT_STREQ(LastError(), c.error);
        ASSERT_NE(Record(5), nullptr);
        EXPECT_EQ(Record(5)->buffer, kept);
    }
    EXPECT_EQ(HeapLiveBlocks(MainHeap), liveBlocks);
    // Null data with a nonzero length is refused before any parsing.
    EXPECT_EQ(CatchSound(6, nullptr, 10), 0);
    EXPECT_STREQ(LastError(), "SOUND: no sound data");
}

// Without a length the image is bounded by the size in its RIFF header: nothing past those
// 8 + size bytes is read, so a walk that finds no "data" chunk fails at the image's end.
TEST_F(Sounds, WaveImagesWithoutALengthStayWithinTheirRiffSize) {
    std::vector<std::uint8_t> good = StereoWave(std::vector<std::int16_t>(8, 4321));
    // A length of 0 with a well-formed image still catches, so the cases below fail because of
    // their RIFF size and nothing else.
    ASSERT_NE(CatchSound(5, good.data(), 0), 0) << LastError();
    platform::SoundBuffer* kept = Record(5)->buffer;
    const std::vector<std::uint8_t> data = {1, 2, 3, 4};
    std::vector<std::uint8_t> riffCutsData = WaveImage().Format(2, 16, 44100).Chunk("data", data).Bytes();
    // Byte 4 is the low byte of the RIFF size; two less leaves the declared image ending inside
    // the data chunk.
    riffCutsData[4] -= 2;  // the header declares two bytes fewer than the data chunk needs
    std::vector<std::uint8_t> riffBeforeData = WaveImage().Format(2, 16, 44100).Chunk("data", data).Bytes();
    // 4 for "WAVE", 8 for the fmt chunk header and 16 for its body: the declared image ends before
    // the data chunk starts.
    riffBeforeData[4] = 4 + 8 + 16;  // ends right after "fmt "
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
        const char* error;
    };
    const char* pastEnd = "SOUND: a chunk runs past the end of the data";
    const char* noData = "SOUND: the RIFF image has no \"data\" chunk";
    const Case kCases[] = {
        {"no data chunk", WaveImage().Format(2, 16, 44100).Bytes(), noData},
        {"chunks but no data", WaveImage().Format(2, 16, 44100).Chunk("LIST", {1, 2, 3}).Bytes(), noData},
        {"list size near 4 GiB", WaveImage().Format(2, 16, 44100).Chunk("LIST", 0xFFFFFFF0u, {1}).Bytes(),
         pastEnd},
        {"data beyond the declared size", riffBeforeData, noData},
        {"data size beyond the declared size", riffCutsData, pastEnd},
        {"data size near 4 GiB", WaveImage().Format(2, 16, 44100).Chunk("data", 0xFFFFFFFFu, data).Bytes(),
         pastEnd},
        {"riff size too small for a chunk",
         {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '},
         "SOUND: the RIFF image ends before its first chunk"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> image = c.image;  // exactly its size, so any overread is caught
        EXPECT_EQ(CatchSound(5, image.data(), 0), 0);
        EXPECT_STREQ(LastError(), c.error);
        ASSERT_NE(Record(5), nullptr);
        EXPECT_EQ(Record(5)->buffer, kept);
    }
}

TEST_F(Sounds, ADecodedSoundIsCutAt64MillionBytes) {
    struct Case {
        const char* name;
        std::int32_t channels, frames;
    };
    const Case kCases[] = {
        {"just past the cap", 2, 16000001},
        {"past 32 bits", 2, 0x7FFFFFFF},  // 17,179,869,176 bytes: wraps negative in 32-bit arithmetic
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> data = FakeData(c.channels, c.frames, 44100, -1);
        ObjectNumber sound = CatchSound(DynamicNumber, data.data(), static_cast<std::uint32_t>(data.size()));
        ASSERT_NE(sound, 0) << LastError();
        std::vector<std::uint8_t> pcm = BufferBytes(Record(sound)->buffer);
        ASSERT_EQ(pcm.size(), 64000000u);
        // Holds because FakeRead fills the whole capped block from offset 0 in one call.
        EXPECT_TRUE(pcm == PatternBytes(64000000)) << "the first 64,000,000 bytes are kept";
        FreeSound(sound);
    }
}

TEST_F(Sounds, AStreamThatDeliversLessEndsInSilence) {
    struct Case {
        const char* name;
        std::int32_t deliver;
        std::int64_t patterned;
    };
    // 1000 mono frames of 2 bytes ask for 2000 bytes. Delivering 500 leaves the last 1500 zero,
    // and a failed or empty read leaves all 2000 zero yet still catches.
    const Case kCases[] = {{"short by three quarters", 500, 500}, {"read fails", -2, 0}, {"nothing", 0, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> data = FakeData(1, 1000, 8000, c.deliver);
        ObjectNumber sound = CatchSound(DynamicNumber, data.data(), static_cast<std::uint32_t>(data.size()));
        ASSERT_NE(sound, 0) << LastError();
        std::vector<std::uint8_t> expected = PatternBytes(c.patterned);
        // Pads the expected bytes with zeros to the full 2000.
        expected.resize(2000, 0);
        EXPECT_EQ(BufferBytes(Record(sound)->buffer), expected);
        FreeSound(sound);
    }
}

TEST_F(Sounds, ImpossibleDecodedFormatsAreRefusedAndTheDecoderClosed) {
    struct Case {
        const char* name;
        std::int32_t channels, frames, rate;
        const char* error;
    };
    const Case kCases[] = {
        {"no channels", 0, 100, 44100, "SOUND: a decoded sound needs 1 or 2 channels"},
        {"three channels", 3, 100, 44100, "SOUND: a decoded sound needs 1 or 2 channels"},
        {"negative channels", -2, 100, 44100, "SOUND: a decoded sound needs 1 or 2 channels"},
        {"no frames", 2, 0, 44100, "SOUND: the decoded sound has no frames"},
        {"negative frames", 2, -4, 44100, "SOUND: the decoded sound has no frames"},
        {"no rate", 2, 100, 0, "SOUND: the decoded sound has no sample rate"},
        {"a rate the device refuses", 2, 100, 99, "DSOUND: unsupported wave format"},
    };
    std::size_t liveBlocks = HeapLiveBlocks(MainHeap);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        fakeCloses = 0;
        std::vector<std::uint8_t> data = FakeData(c.channels, c.frames, c.rate, -1);
        EXPECT_EQ(CatchSound(DynamicNumber, data.data(), static_cast<std::uint32_t>(data.size())), 0);
        EXPECT_STREQ(LastError(), c.error);
        // Each refusal closes the decoder exactly once and gives back every heap block.
        EXPECT_EQ(fakeCloses, 1);
        EXPECT_EQ(HeapLiveBlocks(MainHeap), liveBlocks);
    }
}

TEST_F(Sounds, NoMemoryForThePcmFailsCleanly) {
    std::vector<std::uint8_t> data = FakeData(2, 1000, 44100, -1);
    // 1000 stereo 16-bit frames need a 4000-byte block, so a limit 3999 above current use falls
    // one byte short.
    HeapSetLimit(MainHeap, HeapLiveBytes(MainHeap) + 3999);  // one byte short of the block
    EXPECT_EQ(CatchSound(DynamicNumber, data.data(), static_cast<std::uint32_t>(data.size())), 0);
    EXPECT_STREQ(LastError(), "SOUND: out of memory for the decoded sound");
    EXPECT_EQ(fakeCloses, 1);
    HeapSetLimit(MainHeap, 0);
    // With the limit cleared again the same data is caught, so the failure left nothing behind
    // that blocks a retry.
    EXPECT_NE(CatchSound(DynamicNumber, data.data(), static_cast<std::uint32_t>(data.size())), 0);
}

TEST_F(Sounds, DamagedOggDataFailsOrPlaysWhatSurvives) {
    const auto* tune = MusicStream;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
        bool caught;
    };
    auto cut = [&](std::size_t length) { return std::vector<std::uint8_t>(tune, tune + length); };
    auto flipped = [&](std::size_t at) {
        std::vector<std::uint8_t> data(tune, tune + MusicStreamSize);
        // Flips 64 bytes starting at the given offset by XOR with 0x5A.
        for (std::size_t i = at; i < at + 64; ++i) data[i] ^= 0x5A;
        return data;
    };
    const Case kCases[] = {
        {"first page only", cut(58), false},
        {"cut inside the setup header", cut(4000), false},
        {"cut at the first audio page", cut(4311), false},
        {"identification header damaged", flipped(28), false},
        {"cut in the audio", cut(300000), true},
        {"an audio page damaged", flipped(500000), true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> data = c.data;
        ObjectNumber sound = CatchSound(DynamicNumber, data.data(), static_cast<std::uint32_t>(data.size()));
        // Damage before the audio must fail, while damage inside the audio still yields a sound
        // from what decodes.
        EXPECT_EQ(sound != 0, c.caught) << LastError();
        if (sound == 0) {
            // rfind at position 0 tests for a prefix: every failure here must carry the layer's
            // "SOUND: " text.
            EXPECT_EQ(std::string(LastError()).rfind("SOUND: ", 0), 0u) << LastError();
        } else {
            FreeSound(sound);
        }
    }
}
