#pragma once
// The sound back end ("DSOUND.DLL"): a device bound to a window, a primary buffer and static
// secondary buffers mixed in software. Creating the device opens the host's audio output;
// releasing its last reference closes it. Buffers hold a reference to their device.
#include <cstdint>

#include "platform/core/guid.h"
#include "platform/core/result.h"
#include "platform/sound/mixer.h"
#include "platform/window/window.h"

namespace platform {

constexpr HResult DS_OK = S_OK;
constexpr HResult DSERR_ALLOCATED = static_cast<HResult>(0x8878000Au);
constexpr HResult DSERR_CONTROLUNAVAIL = static_cast<HResult>(0x8878001Eu);
constexpr HResult DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HResult DSERR_INVALIDCALL = static_cast<HResult>(0x88780032u);
constexpr HResult DSERR_PRIOLEVELNEEDED = static_cast<HResult>(0x88780046u);
constexpr HResult DSERR_BADFORMAT = static_cast<HResult>(0x88780064u);
constexpr HResult DSERR_NODRIVER = static_cast<HResult>(0x88780078u);
constexpr HResult DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HResult DSERR_NOAGGREGATION = static_cast<HResult>(0x80040110u);

constexpr std::uint32_t DSSCL_NORMAL = 1;
constexpr std::uint32_t DSSCL_PRIORITY = 2;
constexpr std::uint32_t DSSCL_EXCLUSIVE = 3;
constexpr std::uint32_t DSSCL_WRITEPRIMARY = 4;

constexpr std::uint32_t DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr std::uint32_t DSBCAPS_STATIC = 0x2;
constexpr std::uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr std::uint32_t DSBCAPS_CTRLPAN = 0x40;
constexpr std::uint32_t DSBCAPS_CTRLVOLUME = 0x80;
constexpr std::uint32_t DSBCAPS_GLOBALFOCUS = 0x8000;
constexpr std::uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x10000;

constexpr std::uint32_t DSBPLAY_LOOPING = 0x1;
constexpr std::uint32_t DSBSTATUS_PLAYING = 0x1;
constexpr std::uint32_t DSBSTATUS_LOOPING = 0x4;
constexpr std::uint32_t DSBLOCK_FROMWRITECURSOR = 0x1;
constexpr std::uint32_t DSBLOCK_ENTIREBUFFER = 0x2;

constexpr std::uint32_t DSBFREQUENCY_ORIGINAL = 0;
constexpr std::uint32_t DSBFREQUENCY_MIN = 100;
constexpr std::uint32_t DSBFREQUENCY_MAX = 100000;
constexpr std::uint32_t DSBSIZE_MIN = 4;
constexpr std::uint32_t DSBSIZE_MAX = 0x0FFFFFFF;

constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

// The layout of a RIFF "fmt " chunk's body.
struct WaveFormat {
    std::uint16_t wFormatTag;
    std::uint16_t nChannels;
    std::uint32_t nSamplesPerSec;
    std::uint32_t nAvgBytesPerSec;
    std::uint16_t nBlockAlign;
    std::uint16_t wBitsPerSample;
    std::uint16_t cbSize;  // ignored for PCM
};
constexpr std::uint32_t kWaveFormatBytes = 18;  // as stored in a file, without padding

constexpr std::uint32_t kBufferDescSize = 36;  // the size callers declare for the record

struct BufferDesc {
    std::uint32_t size;  // kBufferDescSize
    std::uint32_t flags;
    std::uint32_t bufferBytes;  // 0 for the primary buffer
    std::uint32_t reserved;
    const WaveFormat* format;  // null for the primary buffer
    Guid algorithm3d;          // unused
};

class SoundBuffer;
struct SampleBlock;

class DirectSound {
  public:
    HResult SetCooperativeLevel(HWND window, std::uint32_t level);
    HResult CreateSoundBuffer(const BufferDesc* desc, SoundBuffer** buffer, void* outer);
    // The copy shares the source's samples and starts stopped at 0 with its rate, volume and pan.
    HResult DuplicateSoundBuffer(SoundBuffer* source, SoundBuffer** copy);
    std::uint32_t AddRef() { return ++references_; }
    std::uint32_t Release();

  private:
    friend HResult DirectSoundCreate(const Guid*, DirectSound**, void*);
    friend class SoundBuffer;
    DirectSound() = default;
    ~DirectSound() = default;
    HResult CreatePrimaryBuffer(const BufferDesc& desc, SoundBuffer** buffer);
    HResult CreateSecondaryBuffer(const BufferDesc& desc, SoundBuffer** buffer);

    std::uint32_t references_ = 1;
    std::uint32_t level_ = 0;  // no cooperative level yet
    SoundBuffer* primary_ = nullptr;
    Mixer mixer_;
};

class SoundBuffer {
  public:
    // Gives write access to bytes from offset, wrapping past the end into the second region.
    HResult Lock(std::uint32_t offset, std::uint32_t bytes, void** part1, std::uint32_t* size1, void** part2,
                 std::uint32_t* size2, std::uint32_t flags);
    HResult Unlock(void* part1, std::uint32_t size1, void* part2, std::uint32_t size2);
    HResult GetFormat(WaveFormat* format);  // the format the buffer was created with
    HResult GetPan(std::int32_t* pan);
    HResult SetPan(std::int32_t pan);
    HResult GetFrequency(std::uint32_t* frequency);
    HResult SetFrequency(std::uint32_t frequency);
    HResult GetVolume(std::int32_t* volume);
    HResult SetVolume(std::int32_t volume);
    // Starts from the current position; a buffer already playing takes the new flags.
    HResult Play(std::uint32_t reserved, std::uint32_t priority, std::uint32_t flags);
    HResult Stop();  // keeps the position
    HResult SetCurrentPosition(std::uint32_t bytes);
    HResult GetCurrentPosition(std::uint32_t* play, std::uint32_t* write);
    HResult GetStatus(std::uint32_t* status);
    std::uint32_t AddRef() { return ++references_; }
    std::uint32_t Release();

  private:
    friend class DirectSound;
    SoundBuffer(DirectSound* device, std::uint32_t flags);
    ~SoundBuffer();
    HResult CheckControl(std::uint32_t control) const;
    void ApplyLevels();  // volume and pan into the voice's gains; caller holds the audio lock

    DirectSound* device_;
    std::uint32_t references_ = 1;
    std::uint32_t flags_;
    bool primary_ = false;
    bool primaryPlaying_ = false;
    SampleBlock* samples_ = nullptr;  // shared with duplicates
    std::uint32_t bytes_ = 0;
    WaveFormat format_{};
    std::int32_t volume_ = DSBVOLUME_MAX;
    std::int32_t pan_ = DSBPAN_CENTER;
    std::uint32_t frequency_ = 0;
    MixerVoice voice_;
};

// The entry point of "DSOUND.DLL"; device must be null (the default output). Only one
// device can hold the output at a time.
HResult DirectSoundCreate(const Guid* device, DirectSound** object, void* outer);

}  // namespace platform
