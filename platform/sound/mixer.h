#pragma once
// The software mixer: every playing voice is resampled to the output rate, scaled by its
// volume and pan, summed in 32 bits and saturated to 16-bit stereo (kOutputRate, host.h).
#include <cstdint>

namespace platform {

constexpr std::int32_t kUnityGain = 65536;  // gains are 16.16 fixed point

// Level units of the sound device: hundredths of a decibel of attenuation.
constexpr std::int32_t DSBVOLUME_MIN = -10000;  // silence
constexpr std::int32_t DSBVOLUME_MAX = 0;       // the samples as they are
constexpr std::int32_t DSBPAN_LEFT = -10000;
constexpr std::int32_t DSBPAN_CENTER = 0;
constexpr std::int32_t DSBPAN_RIGHT = 10000;

// Amplitude gain of an attenuation in hundredths of a decibel: 10^(level / 2000), rounded to
// 16.16 fixed point. 0 is exactly unity; -10000 and below are exactly silent.
std::int32_t GainFromLevel(std::int32_t level);

struct StereoGain {
    std::int32_t left;
    std::int32_t right;
};
// Pan attenuates only the far side: a positive pan takes pan/100 dB off the left channel, a
// negative one |pan|/100 dB off the right, on top of the volume.
StereoGain GainsFor(std::int32_t volume, std::int32_t pan);

// Source frames per output frame for a playback rate, in 32.32 fixed point.
std::uint64_t StepForRate(std::uint32_t rate);

// One playing head over a block of samples. Its owner changes it only while the host's
// audio lock is held; the mixer advances position and clears playing at a one-shot's end.
struct MixerVoice {
    const std::uint8_t* samples = nullptr;
    std::uint32_t frames = 0;  // whole frames in samples; at least 1
    std::uint16_t channels = 2;
    std::uint16_t bitsPerSample = 16;
    std::uint64_t position = 0;  // 32.32 fixed-point frame index
    std::uint64_t step = std::uint64_t{1} << 32;
    StereoGain gain = {kUnityGain, kUnityGain};
    bool playing = false;
    bool looping = false;
    bool linked = false;  // on the mixer's list
    MixerVoice* next = nullptr;
};

class Mixer {
  public:
    // Both under the host's audio lock. A voice on the list must outlive its stay there.
    void Add(MixerVoice* voice);
    void Remove(MixerVoice* voice);

    // Writes frameCount stereo frames. Finished one-shot voices leave the list and rewind to 0.
    void Mix(std::int16_t* out, std::uint32_t frameCount);

    // The host's pull callback; user is the Mixer.
    static void Pull(std::int16_t* out, std::uint32_t frameCount, void* user);

  private:
    static constexpr std::uint32_t kBlockFrames = 512;
    void MixBlock(std::int16_t* out, std::uint32_t frameCount);

    MixerVoice* voices_ = nullptr;
    std::int32_t sum_[kBlockFrames * 2] = {};
};

}  // namespace platform
