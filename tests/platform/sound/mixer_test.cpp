/*
 * Tests the software mixer and its unit conversions. Levels and pans in hundredths of a decibel
 * become 16.16 gains, where 65536 is unity, and a sample rate becomes a 32.32 step of source
 * frames per output frame. Each voice is built over a byte buffer the test owns, added to a Mixer,
 * and pulled through the static Mixer::Pull in uneven pieces into interleaved 16-bit stereo. The
 * cases cover bit-exact pass-through, looping, interpolated resampling, 8-bit widening, one-shot
 * ends, summing with saturation, volume and pan, and voices that are removed or stopped.
 */
#include "platform/sound/mixer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using platform::Mixer;
using platform::MixerVoice;

namespace {

// Little-endian bytes of 16-bit samples, as a buffer holds them.
std::vector<std::uint8_t> Bytes16(const std::vector<std::int16_t>& samples) {
    // Two bytes per sample, copied in memory order; the vector must outlive any voice that points
    // into it.
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

MixerVoice Voice(const std::vector<std::uint8_t>& bytes, std::uint16_t channels, std::uint16_t bits,
                 std::uint32_t rate, bool looping) {
    MixerVoice voice;
    voice.samples = bytes.data();
    voice.channels = channels;
    voice.bitsPerSample = bits;
    // Bytes per frame is (channels * bits) / 8. For example, 5000 stereo 16-bit samples give 10000
    // bytes / 4 = 2500 frames, and 4 bytes of 8-bit stereo give 4 / 2 = 2 frames.
    voice.frames = static_cast<std::uint32_t>(bytes.size() / (channels * bits / 8));
    voice.step = platform::StepForRate(rate);
    voice.playing = true;
    voice.looping = looping;
    return voice;
}

// Pulls frameCount frames in uneven pieces, as a host's callback would.
std::vector<std::int16_t> Pull(Mixer& mixer, std::uint32_t frameCount) {
    // The sizes sit just around 512 and 1024 and include odd ones, so a result that depended on
    // how a request is split would show up.
    static const std::uint32_t kPieces[] = {1, 511, 512, 513, 37, 1024, 7};
    // Prefilled with 12345 so that any output sample a Pull leaves unwritten fails the comparison;
    // two samples per frame because the output is stereo.
    std::vector<std::int16_t> out(std::size_t{frameCount} * 2, 12345);
    std::uint32_t done = 0;
    for (std::size_t i = 0; done < frameCount; ++i) {
        // The last piece is clipped to the frames still wanted.
        std::uint32_t piece = std::min(kPieces[i % std::size(kPieces)], frameCount - done);
        // The mixer goes in as the callback's untyped user argument, the way a host hands it back.
        Mixer::Pull(out.data() + std::size_t{done} * 2, piece, &mixer);
        done += piece;
    }
    return out;
}

}  // namespace

// Worked examples: -600 gives 65536 * 10^-0.3 = 32845.8, rounded to 32846; -9999 gives about 0.66,
// rounded to 1; -10000 and anything lower are silence; positive levels are held at unity.
TEST(MixerUnits, LevelsAreHundredthsOfADecibel) {
    // gain = 65536 * 10^(level / 2000), worked out by hand and rounded to nearest.
    struct Case {
        const char* name;
        std::int32_t level;
        std::int32_t gain;
    };
    constexpr Case kCases[] = {
        {"full", 0, 65536},      {"0.01 dB", -1, 65461},       {"-6 dB", -600, 32846},
        {"-20 dB", -2000, 6554}, {"-60 dB", -6000, 66},        {"just above silence", -9999, 1},
        {"silence", -10000, 0},  {"below silence", -12000, 0}, {"no amplification", 500, 65536},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::GainFromLevel(c.level), c.gain);
    }
}

// Positive pan lowers only the left side by pan and negative pan lowers only the right by -pan,
// added to the volume. For -600 with pan 600, left is -1200, giving 16461.9 → 16462, and right is
// -600, giving 32846. For -5000 with pan 6000, left is -11000, which is past silence, so 0, and
// right is -5000, giving 207.2 → 207.
TEST(MixerUnits, PanAttenuatesOnlyTheFarSideOnTopOfTheVolume) {
    struct Case {
        const char* name;
        std::int32_t volume, pan;
        std::int32_t left, right;
    };
    constexpr Case kCases[] = {
        {"centre", 0, 0, 65536, 65536},
        {"full right silences the left", 0, 10000, 0, 65536},
        {"full left silences the right", 0, -10000, 65536, 0},
        {"-6 dB right of -6 dB volume", -600, 600, 16462, 32846},
        {"-20 dB left", 0, -2000, 65536, 6554},
        {"sum past silence is silence", -5000, 6000, 0, 207},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        platform::StereoGain gain = platform::GainsFor(c.volume, c.pan);
        EXPECT_EQ(gain.left, c.left);
        EXPECT_EQ(gain.right, c.right);
    }
}

// The step is rate / 44100 in 32.32 fixed point: 22050 gives one half, 88200 gives two.
TEST(MixerUnits, StepIsSourceFramesPerOutputFrame) {
    EXPECT_EQ(platform::StepForRate(44100), std::uint64_t{1} << 32);
    EXPECT_EQ(platform::StepForRate(22050), std::uint64_t{1} << 31);
    EXPECT_EQ(platform::StepForRate(88200), std::uint64_t{1} << 33);
}

// Pseudo-random samples at unit gain and a step of exactly one frame must come out unchanged, all
// 2500 frames.
TEST(Mixer, OutputFormatVoiceAtFullLevelPassesThroughBitExact) {
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 5000; ++i)
        samples.push_back(static_cast<std::int16_t>((i * 7919 + 13) % 65536 - 32768));
    // The first frame holds both extremes, so rounding or clipping at full scale would change it.
    samples[0] = -32768;
    samples[1] = 32767;
    std::vector<std::uint8_t> bytes = Bytes16(samples);
    MixerVoice voice = Voice(bytes, 2, 16, 44100, false);
    Mixer mixer;
    mixer.Add(&voice);
    std::vector<std::int16_t> out = Pull(mixer, 2500);
    EXPECT_EQ(out, samples);
}

TEST(Mixer, LoopingVoiceWrapsWithoutAGap) {
    std::vector<std::int16_t> samples;
    // The left channel ramps by 300 per frame and the right is a constant -1, across 100 frames.
    for (int i = 0; i < 100; ++i) samples.insert(samples.end(), {static_cast<std::int16_t>(i * 300), -1});
    std::vector<std::uint8_t> bytes = Bytes16(samples);
    MixerVoice voice = Voice(bytes, 2, 16, 44100, true);
    Mixer mixer;
    mixer.Add(&voice);
    // 1050 frames are ten whole loops plus 50 frames.
    std::vector<std::int16_t> out = Pull(mixer, 1050);
    for (std::size_t i = 0; i < 1050; ++i) {
        ASSERT_EQ(out[2 * i], static_cast<std::int16_t>((i % 100) * 300)) << "frame " << i;
    }
    EXPECT_TRUE(voice.playing);
    // The integer part of the 32.32 cursor: 1050 mod 100 = 50.
    EXPECT_EQ(voice.position >> 32, 50u);
}

TEST(Mixer, ResampledLoopInterpolatesAcrossTheWrap) {
    // Mono at 22,050 Hz: each output frame is a source frame or the midpoint to the next,
    // and the frame after the last is the first again.
    std::vector<std::uint8_t> bytes = Bytes16({0, 1000, 2000, 4000});
    MixerVoice voice = Voice(bytes, 1, 16, 22050, true);
    Mixer mixer;
    mixer.Add(&voice);
    std::vector<std::int16_t> out = Pull(mixer, 10);
    // At a half step, frame 5 is the midpoint of 2000 and 4000, which is 3000. Frame 7 is the
    // midpoint of 4000 and the wrapped first frame 0, which is 2000. Frame 8 is the first frame
    // again.
    const std::int16_t expected[] = {0, 500, 1000, 1500, 2000, 3000, 4000, 2000, 0, 500};
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(out[2 * i], expected[i]) << "frame " << i;
        EXPECT_EQ(out[2 * i + 1], expected[i]) << "mono feeds both sides, frame " << i;
    }
}

TEST(Mixer, FasterRateSkipsFramesAndFormatsWiden) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint16_t channels, bits;
        std::uint32_t rate;
        std::vector<std::int16_t> expected;  // interleaved output
    };
    // At 88,200 Hz the step is two, so every second source frame is taken: 10, 30, 50, each copied
    // to both sides.
    const Case kCases[] = {
        {"16-bit mono at 88,200 Hz",
         Bytes16({10, 20, 30, 40, 50, 60}),
         1,
         16,
         88200,
         {10, 10, 30, 30, 50, 50}},
        // 8-bit samples are unsigned around 128: (s - 128) * 256.
        {"8-bit mono", {128, 255, 0, 129}, 1, 8, 44100, {0, 0, 32512, 32512, -32768, -32768, 256, 256}},
        {"8-bit stereo", {0, 255, 128, 64}, 2, 8, 44100, {-32768, 32512, 0, -16384}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        MixerVoice voice = Voice(c.bytes, c.channels, c.bits, c.rate, false);
        Mixer mixer;
        mixer.Add(&voice);
        // Expected data is interleaved stereo, so the frame count is half its length.
        std::vector<std::int16_t> out = Pull(mixer, static_cast<std::uint32_t>(c.expected.size() / 2));
        EXPECT_EQ(out, c.expected);
    }
}

// 200 samples are 100 stereo frames; pulling 150 frames leaves the last 50 to be filled with
// silence.
TEST(Mixer, OneShotStopsAtItsEndWithTheCursorBackAtTheStart) {
    std::vector<std::uint8_t> bytes = Bytes16(std::vector<std::int16_t>(200, 1000));
    MixerVoice voice = Voice(bytes, 2, 16, 44100, false);
    Mixer mixer;
    mixer.Add(&voice);
    std::vector<std::int16_t> out = Pull(mixer, 150);
    // The first 200 output samples are the voice, and the 100 after its end are zero.
    for (std::size_t i = 0; i < 300; ++i) ASSERT_EQ(out[i], i < 200 ? 1000 : 0) << "sample " << i;
    EXPECT_FALSE(voice.playing);
    EXPECT_FALSE(voice.linked);
    EXPECT_EQ(voice.position, 0u);
}

// Each voice is one looping stereo frame, and the two are summed then clamped to the 16-bit range,
// so 30000 + 30000 gives 32767.
TEST(Mixer, VoicesSumAndSaturate) {
    struct Case {
        const char* name;
        std::int16_t a, b;
        std::int16_t sum;
    };
    constexpr Case kCases[] = {
        {"in range", 1000, -300, 700},
        {"clips high", 30000, 30000, 32767},
        {"clips low", -30000, -30000, -32768},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> first = Bytes16({c.a, c.a}), second = Bytes16({c.b, c.b});
        MixerVoice one = Voice(first, 2, 16, 44100, true), two = Voice(second, 2, 16, 44100, true);
        Mixer mixer;
        mixer.Add(&one);
        mixer.Add(&two);
        mixer.Add(&two);  // already on the list: no second copy
        std::vector<std::int16_t> out = Pull(mixer, 4);
        // Had the second Add linked a second copy, "in range" would give 1000 - 600 = 400 instead
        // of 700.
        EXPECT_EQ(out, std::vector<std::int16_t>(8, c.sum));
    }
}

TEST(Mixer, VolumeAndPanScaleEachSide) {
    std::vector<std::uint8_t> bytes = Bytes16({16384, 16384});
    MixerVoice voice = Voice(bytes, 2, 16, 44100, true);
    voice.gain = platform::GainsFor(-600, 2000);  // left: -26 dB, right: -6 dB
    Mixer mixer;
    mixer.Add(&voice);
    std::vector<std::int16_t> out = Pull(mixer, 2);
    // 16384 * 10^(-2600/2000) = 821.1 (gain 3285 -> floor(16384 * 3285 / 65536) = 821);
    // 16384 * 10^(-600/2000) = 8211.5 (gain 32846 -> 8211).
    EXPECT_EQ(out, (std::vector<std::int16_t>{821, 8211, 821, 8211}));
}

// The test expects both voices to be unlinked: one by Remove, and the stopped one by the mixer
// itself once playing is false.
TEST(Mixer, RemovedOrStoppedVoicesAreSilent) {
    std::vector<std::uint8_t> bytes = Bytes16({5000, 5000});
    MixerVoice removed = Voice(bytes, 2, 16, 44100, true), stopped = Voice(bytes, 2, 16, 44100, true);
    Mixer mixer;
    mixer.Add(&removed);
    mixer.Add(&stopped);
    mixer.Remove(&removed);
    stopped.playing = false;
    EXPECT_EQ(Pull(mixer, 3), std::vector<std::int16_t>(6, 0));
    EXPECT_FALSE(removed.linked);
    EXPECT_FALSE(stopped.linked);
}
