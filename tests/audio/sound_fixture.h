/*
 * Gives sound tests a fixture that installs the headless host, starts fresh run-time heaps,
 * registers the Ogg decoder and starts the sound layer. It keeps the sound layer's registry in
 * sounds, and TearDown ends sound before the heaps go. BufferBytes and FormatOf read back a device
 * buffer, and Render captures output from the headless host. WaveImage builds RIFF WAVE byte
 * images chunk by chunk for StereoWave and Ramp.
 */
#pragma once
// A started sound layer on the headless host, with fresh run-time heaps, and small builders
// for the RIFF WAVE images the tests catch.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/ogg_decoder.h"
#include "audio/sound.h"
#include "platform/core/error.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_host.h"
#include "platform/sound/direct_sound.h"
#include "tests/runtime/heap_fixture.h"

class SoundLayer : public RuntimeHeaps {
  protected:
    void SetUp() override {
        platform::headless::Install();
        RuntimeHeaps::SetUp();
        UseOGGSoundDecoder();
        sounds = InitSound();
        ASSERT_NE(sounds, nullptr) << platform::LastError();
    }
    void TearDown() override {
        // EndSound runs before the heaps are torn down, so the sound layer still finds its
        // registry and records.
        EndSound();
        RuntimeHeaps::TearDown();
    }

    static SoundRecord* Record(ObjectNumber sound) {
        // Null for a free numbered slot; a dynamic handle is read without any list check.
        return static_cast<SoundRecord*>(GetObject(sounds, sound));
    }

    // The next frameCount frames of the output, interleaved left and right.
    static std::vector<std::int16_t> Render(std::uint32_t frameCount) {
        // Earlier capture is dropped first, so only these frames come back.
        platform::headless::ResetAudio();
        platform::headless::RenderAudio(frameCount);
        return platform::headless::CapturedAudio();
    }

    // Shared by every test of the fixture and set again by each SetUp.
    static inline ObjectRegistry* sounds = nullptr;
};

// The bytes of a sound's device buffer.
inline std::vector<std::uint8_t> BufferBytes(platform::SoundBuffer* buffer) {
    void* region = nullptr;
    std::uint32_t bytes = 0;
    // With the entire-buffer flag the first region covers the whole buffer, so no second region is
    // asked for.
    if (buffer->Lock(0, 0, &region, &bytes, nullptr, nullptr, platform::DSBLOCK_ENTIREBUFFER) !=
        platform::DS_OK) {
        return {};
    }
    const auto* start = static_cast<const std::uint8_t*>(region);
    std::vector<std::uint8_t> copy(start, start + bytes);
    buffer->Unlock(region, bytes, nullptr, 0);
    return copy;
}

inline platform::WaveFormat FormatOf(platform::SoundBuffer* buffer) {
    // Zero-initialised, so any field GetFormat does not write stays 0.
    platform::WaveFormat format{};
    buffer->GetFormat(&format);
    return format;
}

// RIFF images, chunk by chunk, with no pad bytes and sizes as declared.
class WaveImage {
  public:
    WaveImage() {
        Append("RIFF");
        Le32(0);  // filled in by Bytes()
        Append("WAVE");
    }
    WaveImage& Chunk(const char* id, const std::vector<std::uint8_t>& body) {
        return Chunk(id, static_cast<std::uint32_t>(body.size()), body);
    }
    // declared may differ from body.size(), so a chunk can claim more or fewer bytes than it
    // holds.
    WaveImage& Chunk(const char* id, std::uint32_t declared, const std::vector<std::uint8_t>& body) {
        Append(id);
        Le32(declared);
        bytes_.insert(bytes_.end(), body.begin(), body.end());
        return *this;
    }
    WaveImage& Format(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate) {
        return Chunk("fmt ", FormatBody(channels, bits, rate));
    }
    WaveImage& Raw(const std::vector<std::uint8_t>& bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> image = bytes_;
        // The RIFF size leaves out the tag and the size field: an image of the header alone, 12
        // bytes, declares 4.
        auto size = static_cast<std::uint32_t>(image.size() - 8);
        for (int i = 0; i < 4; ++i) image[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
        return image;
    }

    static std::vector<std::uint8_t> FormatBody(std::uint16_t channels, std::uint16_t bits,
                                                std::uint32_t rate) {
        WaveImage body;
        // The constructor wrote a RIFF header, which a bare body must not carry.
        body.bytes_.clear();
        // For 2 channels of 16 bits a block is 4 bytes, and 44,100 Hz then gives 176,400 bytes a
        // second.
        auto align = static_cast<std::uint16_t>(channels * bits / 8);
        body.Le16(platform::WAVE_FORMAT_PCM)
            .Le16(channels)
            .Le32(rate)
            .Le32(rate * align)
            .Le16(align)
            .Le16(bits);
        return body.bytes_;
    }
    static std::vector<std::uint8_t> Samples(const std::vector<std::int16_t>& samples) {
        WaveImage body;
        body.bytes_.clear();
        // Each sample is written as 16-bit two's complement, low byte first.
        for (std::int16_t s : samples) body.Le16(static_cast<std::uint16_t>(s));
        return body.bytes_;
    }

  private:
    WaveImage& Append(const char* text) {
        // Exactly four characters are copied, so every id must have four.
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(text[i]));
        return *this;
    }
    WaveImage& Le16(std::uint16_t value) {
        bytes_.insert(bytes_.end(), {std::uint8_t(value), std::uint8_t(value >> 8)});
        return *this;
    }
    WaveImage& Le32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(std::uint8_t(value >> (8 * i)));
        return *this;
    }
    std::vector<std::uint8_t> bytes_;
};

// A 16-bit stereo 44,100 Hz image holding samples (interleaved).
inline std::vector<std::uint8_t> StereoWave(const std::vector<std::int16_t>& samples) {
    return WaveImage().Format(2, 16, 44100).Chunk("data", WaveImage::Samples(samples)).Bytes();
}

// Left rises by 10 per frame from 1, right falls by 10 from 0.
inline std::vector<std::int16_t> Ramp(int frames) {
    std::vector<std::int16_t> samples;
    // Ramp(2) gives 1, 0, 11, -10.
    for (int i = 0; i < frames; ++i)
        samples.insert(samples.end(), {std::int16_t(i * 10 + 1), std::int16_t(-i * 10)});
    return samples;
}
