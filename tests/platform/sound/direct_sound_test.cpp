/*
 * Tests the DirectSound-style device and its sound buffers on the headless host, whose output is
 * mixed only on demand and captured as interleaved 16-bit stereo. Each fixture test installs the
 * host, creates the device and sets the priority level on a shared hidden window. Buffers made
 * through Create are recorded, so TearDown releases them before the device. The device's Release
 * must then return zero and leave the headless output closed. Render clears the capture, mixes a
 * given number of frames and returns them, so tests compare exact samples. The free tests check
 * creation and reference counting without the fixture.
 */
#include "platform/sound/direct_sound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/core/error.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_host.h"

using namespace platform;

namespace {

// Passes every message to DefWindowProc. The window needs a procedure but handles nothing itself.
LRESULT QuietProc(HWND window, std::uint32_t message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// The static initialiser runs once, on the first call: it registers the class and creates a 1x1
// popup. Later calls return that same handle, so every test shares one window and none destroys
// it.
HWND TestWindow() {
    static HWND window = [] {
        // Only the size, the procedure and the class name are set. Every other field is zero or
        // null.
        WindowClass windowClass{kWindowClassSize,  0,       QuietProc, 0,       0,
                                nullptr,           nullptr, nullptr,   nullptr, nullptr,
                                "DirectSoundTest", nullptr};
        RegisterClassEx(&windowClass);
        return CreateWindowEx(0, "DirectSoundTest", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                              nullptr);
    }();
    return window;
}

// Block align is channels * bits / 8 and the byte rate is rate times that. Pcm(2, 16, 44100) gives
// align 4 and 176,400 bytes per second. The last field is 0.
constexpr WaveFormat Pcm(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate) {
    auto align = static_cast<std::uint16_t>(channels * bits / 8);
    return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

// The three capabilities that let a buffer's frequency, pan and volume be read and set. Without
// them each control call gives DSERR_CONTROLUNAVAIL.
constexpr std::uint32_t kAllControls = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;

class DirectSoundTest : public ::testing::Test {
  protected:
    // Install must come first so that DirectSoundCreate opens the headless output. The cooperative
    // level must be set before any buffer can be created.
    void SetUp() override {
        headless::Install();
        ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
        ASSERT_EQ(device->SetCooperativeLevel(TestWindow(), DSSCL_PRIORITY), DS_OK);
    }
    // Each buffer holds a reference to the device, so buffers go first. Only then can the device's
    // Release reach zero and close the output.
    void TearDown() override {
        for (SoundBuffer* buffer : buffers) buffer->Release();
        EXPECT_EQ(device->Release(), 0u) << "a buffer was not released";
        EXPECT_FALSE(headless::AudioOpen());
    }

    // A buffer is recorded for TearDown only on DS_OK, so a refused creation leaves nothing to
    // release.
    HResult Create(const WaveFormat& format, std::uint32_t bytes, std::uint32_t flags, SoundBuffer** buffer) {
        BufferDesc desc{kBufferDescSize, flags, bytes, 0, &format, {}};
        HResult result = device->CreateSoundBuffer(&desc, buffer, nullptr);
        if (result == DS_OK) buffers.push_back(*buffer);
        return result;
    }

    // A 16-bit stereo 44,100 Hz buffer holding samples.
    SoundBuffer* Holding(const std::vector<std::int16_t>& samples, std::uint32_t flags = kAllControls) {
        SoundBuffer* buffer = nullptr;
        // The byte size is two per sample: Ramp(25) has 50 samples, which gives a 100-byte buffer.
        // A failed creation is reported and yields null, and then nothing is written.
        EXPECT_EQ(Create(Pcm(2, 16, 44100), static_cast<std::uint32_t>(samples.size() * 2), flags, &buffer),
                  DS_OK);
        if (buffer) Write(buffer, samples);
        return buffer;
    }

    // DSBLOCK_ENTIREBUFFER makes Lock accept the 0 offset and 0 size that it refuses without the
    // flag. The buffer must be exactly as long as the samples, or the assertion stops before the
    // copy.
    static void Write(SoundBuffer* buffer, const std::vector<std::int16_t>& samples) {
        void* region = nullptr;
        std::uint32_t bytes = 0;
        ASSERT_EQ(buffer->Lock(0, 0, &region, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        ASSERT_EQ(bytes, samples.size() * 2);
        std::memcpy(region, samples.data(), bytes);
        ASSERT_EQ(buffer->Unlock(region, bytes, nullptr, 0), DS_OK);
    }

    // The next frameCount frames of the output, interleaved.
    static std::vector<std::int16_t> Render(std::uint32_t frameCount) {
        // The reset comes first so that only these frames come back. There are two samples per
        // frame, so Render(320) returns 640 values.
        headless::ResetAudio();
        headless::RenderAudio(frameCount);
        return headless::CapturedAudio();
    }

    // Set in SetUp and released last in TearDown.
    DirectSound* device = nullptr;
    // Every buffer the test still owns. A test that releases one itself must erase it, or TearDown
    // releases it a second time.
    std::vector<SoundBuffer*> buffers;
};

// Frame i is left i*10+1 and right -i*10, so within the sizes used here a frame's values give its
// index. Frame 0 is (1, 0) and frame 100 is (1001, -1000).
std::vector<std::int16_t> Ramp(int frames) {
    std::vector<std::int16_t> samples;
    for (int i = 0; i < frames; ++i)
        samples.insert(samples.end(), {std::int16_t(i * 10 + 1), std::int16_t(-i * 10)});
    return samples;
}

}  // namespace

// Needs no fixture: it checks reference counting from the device's side.
TEST(DirectSoundDevice, HoldsTheOutputUntilItsLastReferenceGoes) {
    headless::Install();
    DirectSound* device = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    EXPECT_TRUE(headless::AudioOpen());
    DirectSound* second = nullptr;
    // While the first device lives, a second one is refused and its out pointer is set to null.
    EXPECT_EQ(DirectSoundCreate(nullptr, &second, nullptr), DSERR_ALLOCATED);
    EXPECT_EQ(second, nullptr);

    ASSERT_EQ(device->SetCooperativeLevel(TestWindow(), DSSCL_PRIORITY), DS_OK);
    WaveFormat format = Pcm(1, 8, 8000);
    BufferDesc desc{kBufferDescSize, 0, 800, 0, &format, {}};
    SoundBuffer* buffer = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    EXPECT_EQ(device->Release(), 1u);  // the buffer's reference keeps the device
    EXPECT_TRUE(headless::AudioOpen());
    // The buffer held the last device reference, so releasing it closes the output.
    EXPECT_EQ(buffer->Release(), 0u);
    EXPECT_FALSE(headless::AudioOpen());
}

TEST(DirectSoundDevice, RefusesWhatItCannotOpen) {
    headless::Install();
    DirectSound* device = nullptr;
    Guid other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    int outer = 0;
    // A null out pointer, a device guid other than the default, and an outer pointer for
    // aggregation each give their own code.
    EXPECT_EQ(DirectSoundCreate(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(DirectSoundCreate(&other, &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(DirectSoundCreate(nullptr, &device, &outer), DSERR_NOAGGREGATION);

    // The host's output is taken: its reason is the one left.
    ASSERT_TRUE(headless::OpenAudio([](std::int16_t*, std::uint32_t, void*) {}, nullptr));
    // With the output already open through the host directly, creation gives DSERR_NODRIVER, and
    // LastError keeps the headless layer's message.
    EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DSERR_NODRIVER);
    EXPECT_STREQ(LastError(), "headless audio: the output is already open");
    EXPECT_EQ(device, nullptr);
    // No TearDown runs for this test, so the output it opened is closed here.
    headless::CloseAudio();
}

TEST(DirectSoundDevice, BuffersNeedACooperativeLevelOnARealWindow) {
    headless::Install();
    DirectSound* device = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    WaveFormat format = Pcm(2, 16, 44100);
    BufferDesc desc{kBufferDescSize, 0, 400, 0, &format, {}};
    SoundBuffer* buffer = nullptr;
    // Without a cooperative level, creation is refused.
    EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_PRIOLEVELNEEDED);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DSERR_INVALIDPARAM);
    // A handle that is not a window is refused, just as null is.
    EXPECT_EQ(device->SetCooperativeLevel(reinterpret_cast<HWND>(&desc), DSSCL_PRIORITY), DSERR_INVALIDPARAM);
    EXPECT_EQ(device->SetCooperativeLevel(TestWindow(), 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(device->SetCooperativeLevel(TestWindow(), 5), DSERR_INVALIDPARAM);
    // The refused calls set no level, so creation still fails.
    EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_PRIOLEVELNEEDED);
    // No buffer was made, so this is the device's only reference.
    EXPECT_EQ(device->Release(), 0u);
}

// Accepted formats are PCM at 100 to 100,000 Hz with one or two channels of 8 or 16 bits, and a
// block align equal to channels * bits / 8. Accepted sizes run from 4 bytes to DSBSIZE_MAX.
TEST_F(DirectSoundTest, AcceptsPcmItCanMixAndRefusesTheRest) {
    struct Case {
        const char* name;
        WaveFormat format;
        std::uint32_t bytes;
        HResult result;
    };
    WaveFormat badAlign = Pcm(2, 16, 44100);
    // Pcm gives align 4 here, so 2 disagrees.
    badAlign.nBlockAlign = 2;
    WaveFormat floatTag = Pcm(2, 16, 44100);
    // Any tag other than WAVE_FORMAT_PCM is refused.
    floatTag.wFormatTag = 3;
    WaveFormat oddAverage = Pcm(1, 16, 22050);
    oddAverage.nAvgBytesPerSec = 1;  // a hint only
    // Three channels and 24-bit both have 6-byte frames, so they get 4002 bytes, a multiple of 6.
    // That way only the format can cause the refusal. Size faults give DSERR_INVALIDPARAM, and
    // format faults give DSERR_BADFORMAT.
    const Case kCases[] = {
        {"16-bit stereo 44,100 Hz", Pcm(2, 16, 44100), 4000, DS_OK},
        {"16-bit mono 22,050 Hz", Pcm(1, 16, 22050), 4000, DS_OK},
        {"8-bit mono at the lowest rate", Pcm(1, 8, 100), 4, DS_OK},
        {"8-bit stereo at the highest rate", Pcm(2, 8, 100000), 4000, DS_OK},
        {"average rate is not checked", oddAverage, 4000, DS_OK},
        {"rate below 100 Hz", Pcm(1, 8, 99), 4000, DSERR_BADFORMAT},
        {"rate above 100 kHz", Pcm(1, 8, 100001), 4000, DSERR_BADFORMAT},
        {"three channels", Pcm(3, 16, 44100), 4002, DSERR_BADFORMAT},
        {"no channels", Pcm(0, 16, 44100), 4000, DSERR_BADFORMAT},
        {"24-bit", Pcm(2, 24, 44100), 4002, DSERR_BADFORMAT},
        {"not PCM", floatTag, 4000, DSERR_BADFORMAT},
        {"block align disagrees", badAlign, 4000, DSERR_BADFORMAT},
        {"smaller than 4 bytes", Pcm(1, 8, 8000), 3, DSERR_INVALIDPARAM},
        {"larger than the device allows", Pcm(1, 8, 8000), DSBSIZE_MAX + 1, DSERR_INVALIDPARAM},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SoundBuffer* buffer = nullptr;
        EXPECT_EQ(Create(c.format, c.bytes, 0, &buffer), c.result);
        // A pointer comes back exactly when creation succeeds. A refusal leaves it null.
        EXPECT_EQ(buffer != nullptr, c.result == DS_OK);
    }
}

TEST_F(DirectSoundTest, RefusesBadDescriptions) {
    WaveFormat format = Pcm(2, 16, 44100);
    SoundBuffer* buffer = nullptr;
    // Any descriptor size other than kBufferDescSize is refused.
    BufferDesc wrongSize{40, 0, 400, 0, &format, {}};
    // A secondary buffer must have a format.
    BufferDesc noFormat{kBufferDescSize, 0, 400, 0, nullptr, {}};
    BufferDesc good{kBufferDescSize, 0, 400, 0, &format, {}};
    int outer = 0;
    EXPECT_EQ(device->CreateSoundBuffer(&wrongSize, &buffer, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(device->CreateSoundBuffer(&noFormat, &buffer, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(device->CreateSoundBuffer(nullptr, &buffer, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(device->CreateSoundBuffer(&good, nullptr, nullptr), DSERR_INVALIDPARAM);
    // A non-null outer pointer gives DSERR_NOAGGREGATION, not DSERR_INVALIDPARAM.
    EXPECT_EQ(device->CreateSoundBuffer(&good, &buffer, &outer), DSERR_NOAGGREGATION);
    // No refusal wrote a buffer.
    EXPECT_EQ(buffer, nullptr);
}

TEST_F(DirectSoundTest, ThePrimaryBufferIsOnePerDeviceAndNeverWritten) {
    // A primary request must carry size 0 and no format.
    BufferDesc desc{kBufferDescSize, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, {}};
    SoundBuffer* primary = nullptr;
    SoundBuffer* again = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    buffers.push_back(primary);
    // A second request returns the same object. Both pointers are recorded, so TearDown releases
    // each once.
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &again, nullptr), DS_OK);
    buffers.push_back(again);
    EXPECT_EQ(primary, again);

    void* region = nullptr;
    std::uint32_t bytes = 0, frequency = 0, status = 0;
    SoundBuffer* copy = nullptr;
    // The primary holds no samples the caller can reach, so Lock and duplication are refused. It
    // also has no frequency control.
    EXPECT_EQ(primary->Lock(0, 4, &region, &bytes, nullptr, nullptr, 0), DSERR_INVALIDCALL);
    EXPECT_EQ(device->DuplicateSoundBuffer(primary, &copy), DSERR_INVALIDCALL);
    EXPECT_EQ(primary->GetFrequency(&frequency), DSERR_CONTROLUNAVAIL);
    // Play and GetStatus still work and report looping.
    EXPECT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(primary->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);

    WaveFormat format = Pcm(2, 16, 44100);
    BufferDesc sized{kBufferDescSize, DSBCAPS_PRIMARYBUFFER, 400, 0, nullptr, {}};
    BufferDesc formatted{kBufferDescSize, DSBCAPS_PRIMARYBUFFER, 0, 0, &format, {}};
    // A primary descriptor with a size or a format is refused.
    EXPECT_EQ(device->CreateSoundBuffer(&sized, &copy, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(device->CreateSoundBuffer(&formatted, &copy, nullptr), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, ControlsNeedTheirCapabilityAndKeepToTheirRange) {
    // Without capability flags, every control call is refused.
    SoundBuffer* bare = Holding(Ramp(10), 0);
    SoundBuffer* full = Holding(Ramp(10));
    std::int32_t value = 0;
    std::uint32_t frequency = 0;
    EXPECT_EQ(bare->GetVolume(&value), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(bare->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(bare->GetPan(&value), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(bare->SetPan(100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(bare->GetFrequency(&frequency), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(bare->SetFrequency(22050), DSERR_CONTROLUNAVAIL);

    // A buffer with the controls starts at volume 0, pan 0 and its format's own rate.
    EXPECT_EQ(full->GetVolume(&value), DS_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(full->GetPan(&value), DS_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(full->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 44100u);

    struct Case {
        const char* name;
        HResult result;
        HResult expected;
    };
    // Volume runs from -10000 to 0, pan from -10000 to 10000, and frequency from 100 to 100,000.
    // The calls run in order as the array is built, so the last accepted volume is -10000.
    const Case kCases[] = {
        {"volume 0", full->SetVolume(0), DS_OK},
        {"volume -10000", full->SetVolume(-10000), DS_OK},
        {"volume above 0", full->SetVolume(1), DSERR_INVALIDPARAM},
        {"volume below -10000", full->SetVolume(-10001), DSERR_INVALIDPARAM},
        {"pan 10000", full->SetPan(10000), DS_OK},
        {"pan -10001", full->SetPan(-10001), DSERR_INVALIDPARAM},
        {"frequency 100", full->SetFrequency(100), DS_OK},
        {"frequency 99", full->SetFrequency(99), DSERR_INVALIDPARAM},
        {"frequency 100001", full->SetFrequency(100001), DSERR_INVALIDPARAM},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
    EXPECT_EQ(full->GetVolume(&value), DS_OK);
    // DSBFREQUENCY_ORIGINAL brings back the format's 44,100 Hz after the frequency was left at
    // 100.
    EXPECT_EQ(value, -10000);  // refused values changed nothing
    EXPECT_EQ(full->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    EXPECT_EQ(full->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 44100u);
}

TEST_F(DirectSoundTest, LockHandsOutTheRangeAndWrapsPastTheEnd) {
    SoundBuffer* buffer = Holding(Ramp(25));  // 100 bytes
    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstBytes = 0, secondBytes = 0;
    // A lock that fits is handed out in one piece, with the second part null and empty.
    ASSERT_EQ(buffer->Lock(0, 100, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    EXPECT_EQ(firstBytes, 100u);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(secondBytes, 0u);
    void* start = first;

    // Offset 60 plus 50 bytes passes the end at 100. The first piece is bytes 60 to 99 (40 bytes),
    // and the remaining 10 start at the buffer's start.
    ASSERT_EQ(buffer->Lock(60, 50, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    EXPECT_EQ(first, static_cast<std::uint8_t*>(start) + 60);
    EXPECT_EQ(firstBytes, 40u);
    EXPECT_EQ(second, start);
    EXPECT_EQ(secondBytes, 10u);
    EXPECT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), DS_OK);

    // A lock that wraps is refused when no second pointers are given. An offset at the end, a size
    // past the buffer, and size 0 without DSBLOCK_ENTIREBUFFER are refused too.
    EXPECT_EQ(buffer->Lock(60, 50, &first, &firstBytes, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(100, 4, &first, &firstBytes, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0, 101, &first, &firstBytes, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0, 0, &first, &firstBytes, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    std::uint8_t elsewhere[4];
    // Unlock refuses memory outside the buffer and a size past its 100 bytes.
    EXPECT_EQ(buffer->Unlock(elsewhere, 4, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(start, 101, nullptr, 0), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, NewBuffersHoldSilence) {
    struct Case {
        const char* name;
        WaveFormat format;
        std::uint8_t silence;
    };
    // New 16-bit buffers hold zeros. New 8-bit PCM buffers hold 0x80, since 8-bit PCM samples are
    // unsigned with their midpoint at 0x80.
    const Case kCases[] = {{"16-bit", Pcm(1, 16, 8000), 0}, {"8-bit", Pcm(1, 8, 8000), 0x80}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SoundBuffer* buffer = nullptr;
        ASSERT_EQ(Create(c.format, 64, 0, &buffer), DS_OK);
        void* region = nullptr;
        std::uint32_t bytes = 0;
        ASSERT_EQ(buffer->Lock(0, 64, &region, &bytes, nullptr, nullptr, 0), DS_OK);
        EXPECT_EQ(std::vector<std::uint8_t>(static_cast<std::uint8_t*>(region),
                                            static_cast<std::uint8_t*>(region) + 64),
                  std::vector<std::uint8_t>(64, c.silence));
        WaveFormat format{};
        EXPECT_EQ(buffer->GetFormat(&format), DS_OK);
        // GetFormat returns the format that was given, compared over kWaveFormatBytes.
        EXPECT_EQ(std::memcmp(&format, &c.format, kWaveFormatBytes), 0);
    }
}

TEST_F(DirectSoundTest, AOneShotPlaysToTheOutputUnchangedAndRewinds) {
    std::vector<std::int16_t> samples = Ramp(300);
    SoundBuffer* buffer = Holding(samples);
    // Flags 0 plays once, without looping.
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    std::uint32_t status = 0;
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
    std::vector<std::int16_t> expected = samples;
    // Render(320) gives 640 values: the buffer's 600 samples, then 20 frames of silence after it
    // stops at its end.
    expected.resize(expected.size() + 40, 0);
    EXPECT_EQ(Render(320), expected);
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    // At its end a one-shot stops by itself and both cursors go back to 0.
    EXPECT_EQ(status, 0u);
    std::uint32_t play = 1, write = 1;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 0u);
}

TEST_F(DirectSoundTest, StopKeepsTheCursorAndPlayResumesThere) {
    std::vector<std::int16_t> samples = Ramp(300);
    SoundBuffer* buffer = Holding(samples);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    std::uint32_t status = 0, play = 0;
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    Render(100);
    ASSERT_EQ(buffer->Stop(), DS_OK);
    EXPECT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
    EXPECT_EQ(play, 400u);  // 100 frames of 4 bytes
    // A stopped buffer adds only silence, and its cursor does not move.
    EXPECT_EQ(Render(10), std::vector<std::int16_t>(20, 0));
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);  // the newest flags apply: no more looping
    std::vector<std::int16_t> out = Render(1);
    // Samples 200 and 201 are frame 100, where the cursor stood at 400 bytes.
    EXPECT_EQ(out, (std::vector<std::int16_t>{samples[200], samples[201]}));
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);

    ASSERT_EQ(buffer->SetCurrentPosition(802), DS_OK);  // inside frame 200: the frame's start
    EXPECT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
    EXPECT_EQ(play, 800u);
    // 1200 bytes is the buffer's whole length (300 frames of 4), so it is past the last valid
    // offset.
    EXPECT_EQ(buffer->SetCurrentPosition(1200), DSERR_INVALIDPARAM);
    // Play's first two arguments must be zero.
    EXPECT_EQ(buffer->Play(1, 0, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Play(0, 1, 0), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, ADuplicateSharesTheSamplesButNotThePlayState) {
    SoundBuffer* original = Holding(Ramp(50));
    ASSERT_EQ(original->SetVolume(-600), DS_OK);
    ASSERT_EQ(original->SetPan(-10000), DS_OK);
    ASSERT_EQ(original->SetFrequency(22050), DS_OK);
    SoundBuffer* copy = nullptr;
    // The copy takes the original's volume, pan and frequency as they are now.
    ASSERT_EQ(device->DuplicateSoundBuffer(original, &copy), DS_OK);
    buffers.push_back(copy);
    std::int32_t value = 0;
    std::uint32_t frequency = 0;
    EXPECT_EQ(copy->GetVolume(&value), DS_OK);
    EXPECT_EQ(value, -600);
    EXPECT_EQ(copy->GetPan(&value), DS_OK);
    EXPECT_EQ(value, -10000);
    EXPECT_EQ(copy->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 22050u);

    // Written after the copy was made, through the original: the copy plays it.
    Write(original, std::vector<std::int16_t>(100, 20000));
    // Back to neutral controls and the format's rate, so the output can be compared directly with
    // the written 20000s.
    ASSERT_EQ(copy->SetVolume(0), DS_OK);
    ASSERT_EQ(copy->SetPan(0), DS_OK);
    ASSERT_EQ(copy->SetFrequency(44100), DS_OK);
    ASSERT_EQ(copy->Play(0, 0, 0), DS_OK);
    std::uint32_t status = 0;
    // Playing the copy leaves the original stopped.
    EXPECT_EQ(original->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(Render(2), std::vector<std::int16_t>(4, 20000));

    EXPECT_EQ(original->Release(), 0u);  // the copy keeps the samples alive
    // The original was the first recorded buffer. Erasing it keeps TearDown from releasing it
    // again.
    buffers.erase(buffers.begin());
    EXPECT_EQ(Render(2), std::vector<std::int16_t>(4, 20000));
}

TEST_F(DirectSoundTest, ReleasingAPlayingBufferSilencesIt) {
    SoundBuffer* buffer = Holding(std::vector<std::int16_t>(100, 5000));
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // A looping buffer keeps sounding until it is released.
    EXPECT_EQ(Render(2), std::vector<std::int16_t>(4, 5000));
    EXPECT_EQ(buffer->Release(), 0u);
    // The only buffer was released here. Released, it adds nothing more to the mix.
    buffers.clear();
    EXPECT_EQ(Render(2), std::vector<std::int16_t>(4, 0));
}
