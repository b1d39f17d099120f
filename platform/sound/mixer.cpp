/*
 * Mixes every linked voice into 16-bit stereo. The host calls Pull, which runs Mix; Mix cuts the
 * request into blocks no longer than the sum buffer, and MixBlock mixes each block. For each
 * voice, MixBlock picks a mixing function by channel count and sample width, resamples by linear
 * interpolation at a 32.32 step, scales by the voice's 16.16 gains, and adds the result into
 * 32-bit sums that are then saturated. Voices that finish or cannot play are unlinked during the
 * same pass. GainFromLevel, GainsFor and StepForRate turn device levels and rates into the gains
 * and steps the voices carry.
 */
#include "platform/sound/mixer.h"

#include <cmath>
#include <cstring>

#include "platform/host/host.h"

namespace platform {

namespace {

// Only the 8- and 16-bit specialisations exist, which matches the widths MixerFor accepts.
template <int Bits>
std::int32_t Sample(const std::uint8_t* p);

template <>
std::int32_t Sample<16>(const std::uint8_t* p) {
    std::int16_t s;
    std::memcpy(&s, p, sizeof s);  // samples are little-endian, like the host
    return s;
}

// 8-bit samples are unsigned with silence at 128; widened to the 16-bit scale.
template <>
std::int32_t Sample<8>(const std::uint8_t* p) {
    return (std::int32_t{*p} - 128) * 256;
}

struct StereoSample {
    std::int32_t left;
    std::int32_t right;
};

// Frame size is Channels * Bits / 8 bytes, so frame 10 of 16-bit stereo starts at byte 40. Mono
// uses its one sample for both sides.
template <int Channels, int Bits>
StereoSample ReadFrame(const std::uint8_t* samples, std::uint32_t index) {
    const std::uint8_t* p = samples + std::size_t{index} * (Channels * Bits / 8);
    std::int32_t left = Sample<Bits>(p);
    return {left, Channels == 2 ? Sample<Bits>(p + Bits / 8) : left};
}

// a + (b - a) * frac / 2^32, floored; exact at frac 0, so unresampled voices pass unchanged.
std::int32_t Lerp(std::int32_t a, std::int32_t b, std::uint32_t frac) {
    // The difference times frac is computed in 64 bits so it cannot overflow. Example: a 100, b
    // 200, frac 2^31 gives 150.
    return a + static_cast<std::int32_t>((static_cast<std::int64_t>(b - a) * frac) >> 32);
}

// The sample after the last one is the first for a looping voice, so the wrap has no seam.
template <int Channels, int Bits>
void MixVoice(MixerVoice& voice, std::int32_t* sum, std::uint32_t frameCount) {
    // The position is in frames with 32 fractional bits, so the end of the samples is frames <<
    // 32.
    const std::uint64_t end = std::uint64_t{voice.frames} << 32;
    const std::uint32_t last = voice.frames - 1;
    for (std::uint32_t n = 0; n < frameCount; ++n) {
        auto index = static_cast<std::uint32_t>(voice.position >> 32);
        auto frac = static_cast<std::uint32_t>(voice.position);
        // A one-shot voice at its last frame interpolates toward that same frame, so it never
        // reads past the samples. With one frame, last is 0 and both samples are frame 0.
        std::uint32_t following = index < last ? index + 1 : (voice.looping ? 0 : last);
        StereoSample a = ReadFrame<Channels, Bits>(voice.samples, index);
        StereoSample b = ReadFrame<Channels, Bits>(voice.samples, following);
        // |sample| <= 32768 and gain <= 65536: the product fits 32 bits.
        sum[2 * n] += (Lerp(a.left, b.left, frac) * voice.gain.left) >> 16;
        sum[2 * n + 1] += (Lerp(a.right, b.right, frac) * voice.gain.right) >> 16;
        voice.position += voice.step;
        if (voice.position >= end) {
            // A one-shot voice stops mid-block and rewinds. The rest of the block gets nothing
            // from it.
            if (!voice.looping) {
                voice.playing = false;
                voice.position = 0;
                return;
            }
            // Example: 2 frames, position 1.5, step 2.0 reaches 3.5 and wraps to 1.5.
            voice.position %= end;  // a step may pass more than one short buffer
        }
    }
}

using VoiceMixer = void (*)(MixerVoice&, std::int32_t*, std::uint32_t);

// Returns null for any width other than 8 or 16 bits; MixBlock then stops the voice.
VoiceMixer MixerFor(const MixerVoice& voice) {
    bool stereo = voice.channels == 2;
    if (voice.bitsPerSample == 16) return stereo ? MixVoice<2, 16> : MixVoice<1, 16>;
    if (voice.bitsPerSample == 8) return stereo ? MixVoice<2, 8> : MixVoice<1, 8>;
    return nullptr;
}

std::int16_t Saturate(std::int32_t value) {
    if (value > 32767) return 32767;
    if (value < -32768) return -32768;
    return static_cast<std::int16_t>(value);
}

}  // namespace

// Example: -2000 is 10^-1, which gives 6553.6 and rounds to 6554.
std::int32_t GainFromLevel(std::int32_t level) {
    if (level <= DSBVOLUME_MIN) return 0;
    if (level >= DSBVOLUME_MAX) return kUnityGain;  // the device never amplifies
    return static_cast<std::int32_t>(std::nearbyint(kUnityGain * std::pow(10.0, level / 2000.0)));
}

// Example: volume -1000 with pan 2000 gives a left level of -3000 and a right level of -1000. A
// pan of -2000 swaps them.
StereoGain GainsFor(std::int32_t volume, std::int32_t pan) {
    std::int32_t leftLevel = volume - (pan > 0 ? pan : 0);
    std::int32_t rightLevel = volume + (pan < 0 ? pan : 0);
    return {GainFromLevel(leftLevel), GainFromLevel(rightLevel)};
}

// Adding half the output rate rounds to the nearest step. With a 44,100 Hz output, a 22,050 Hz
// voice gets 2^31, half a source frame per output frame.
std::uint64_t StepForRate(std::uint32_t rate) {
    return ((std::uint64_t{rate} << 32) + kOutputRate / 2) / kOutputRate;
}

// The linked flag makes a second Add a no-op, so a voice cannot enter the list twice. New voices
// go to the front.
void Mixer::Add(MixerVoice* voice) {
    if (voice->linked) return;
    voice->next = voices_;
    voice->linked = true;
    voices_ = voice;
}

// A voice that is not on the list is left alone.
void Mixer::Remove(MixerVoice* voice) {
    for (MixerVoice** link = &voices_; *link; link = &(*link)->next) {
        if (*link == voice) {
            *link = voice->next;
            voice->next = nullptr;
            voice->linked = false;
            return;
        }
    }
}

// sum_ holds only kBlockFrames frames, so longer requests are mixed in slices.
void Mixer::Mix(std::int16_t* out, std::uint32_t frameCount) {
    while (frameCount > 0) {
        std::uint32_t block = frameCount < kBlockFrames ? frameCount : kBlockFrames;
        MixBlock(out, block);
        out += std::size_t{block} * 2;
        frameCount -= block;
    }
}

void Mixer::MixBlock(std::int16_t* out, std::uint32_t frameCount) {
    // Only the frames of this block are cleared, because a block can be shorter than sum_.
    std::memset(sum_, 0, sizeof(std::int32_t) * 2 * frameCount);
    // Walking by pointer-to-link lets a voice be unlinked without a separate previous pointer.
    MixerVoice** link = &voices_;
    while (MixerVoice* voice = *link) {
        VoiceMixer mix = MixerFor(*voice);
        if (!mix || voice->frames == 0) voice->playing = false;  // nothing it could play
        // A voice its owner stopped while it was still linked is dropped here as well.
        if (voice->playing) mix(*voice, sum_, frameCount);
        if (voice->playing) {
            link = &voice->next;
            continue;
        }
        *link = voice->next;  // finished: off the list, as Remove would do
        voice->next = nullptr;
        voice->linked = false;
    }
    for (std::uint32_t i = 0; i < frameCount * 2; ++i) out[i] = Saturate(sum_[i]);
}

// user must be the Mixer passed to the host when the output was opened.
void Mixer::Pull(std::int16_t* out, std::uint32_t frameCount, void* user) {
    static_cast<Mixer*>(user)->Mix(out, frameCount);
}

}  // namespace platform
