/*
 * Emulates a DirectSound device and its buffers on top of the host's audio output.
 * DirectSoundCreate opens the host audio with the device's mixer, and the host's audio callback
 * pulls samples from that mixer. Each secondary buffer owns a MixerVoice that Play adds to the
 * mixer and Stop or the final Release removes. Duplicates share one reference-counted SampleBlock.
 * Every buffer holds a reference on its device, so the device outlives all of its buffers. Fields
 * the mixer reads are changed under the host's audio lock, and every refusal records its reason
 * through Fail.
 */
#include "platform/sound/direct_sound.h"

#include <cstring>
#include <new>

#include "platform/core/error.h"
#include "platform/host/host.h"

namespace platform {

// Samples shared by a buffer and its duplicates; freed with the last of them.
struct SampleBlock {
    // Starts at 1 in NewSilence and rises by one per duplicate; the destructor that brings it to 0
    // frees bytes.
    std::uint32_t users;
    std::uint8_t* bytes;
};

namespace {

// Set by a successful DirectSoundCreate and cleared by the device's final Release; while it is
// set, a second create gets DSERR_ALLOCATED.
DirectSound* openDevice = nullptr;  // the host has one output

// Records the text through Fail and hands back the code, so each failure path stays a single
// return.
HResult Refuse(HResult code, const char* text) {
    Fail(text);
    return code;
}

// Everything the mixer reads is changed under the host's audio lock.
class AudioLock {
  public:
    // Locks on construction and unlocks on destruction, so every exit from the scope unlocks;
    // copying is deleted so each lock is undone exactly once.
    AudioLock() { CurrentHost().lockAudio(); }
    ~AudioLock() { CurrentHost().unlockAudio(); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;
};

// Because at least one channel and eight bits are required, an accepted format always has a
// nonzero nBlockAlign, which the frame divisions below rely on; stereo 16-bit, for example, must
// give 4.
bool MixableFormat(const WaveFormat& format) {
    bool channels = format.nChannels == 1 || format.nChannels == 2;
    bool bits = format.wBitsPerSample == 8 || format.wBitsPerSample == 16;
    bool rate = format.nSamplesPerSec >= DSBFREQUENCY_MIN && format.nSamplesPerSec <= DSBFREQUENCY_MAX;
    return format.wFormatTag == WAVE_FORMAT_PCM && channels && bits && rate &&
           format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8;
}

// Fills with the silent sample value: 0x80 for unsigned 8-bit PCM, 0 for signed 16-bit. Returns
// null when either allocation fails.
SampleBlock* NewSilence(std::uint32_t bytes, std::uint16_t bitsPerSample) {
    auto* block = new (std::nothrow) SampleBlock{1, new (std::nothrow) std::uint8_t[bytes]};
    if (block && !block->bytes) {
        delete block;
        return nullptr;
    }
    if (block) std::memset(block->bytes, bitsPerSample == 8 ? 0x80 : 0, bytes);
    return block;
}

}  // namespace

// The out pointer is cleared before any other check, so every failure after the first leaves the
// caller holding null; only the default device, passed as a null guid, is accepted.
HResult DirectSoundCreate(const Guid* device, DirectSound** object, void* outer) {
    if (!object) return Refuse(DSERR_INVALIDPARAM, "DSOUND: no place for the device");
    *object = nullptr;
    if (outer) return Refuse(DSERR_NOAGGREGATION, "DSOUND: aggregation is not supported");
    if (device) return Refuse(DSERR_NODRIVER, "DSOUND: only the default output exists");
    if (openDevice) return Refuse(DSERR_ALLOCATED, "DSOUND: the output is already open");
    auto* sound = new (std::nothrow) DirectSound();
    if (!sound) return Refuse(DSERR_OUTOFMEMORY, "DSOUND: out of memory");
    // The host calls Mixer::Pull with this device's mixer to fill its output.
    if (!CurrentHost().openAudio(Mixer::Pull, &sound->mixer_)) {
        delete sound;
        return DSERR_NODRIVER;  // the host's reason stays in LastError()
    }
    openDevice = sound;
    *object = sound;
    return DS_OK;
}

// The host audio is closed before delete this, so the mixer handed to openAudio is still alive
// while the output shuts down.
std::uint32_t DirectSound::Release() {
    if (--references_ > 0) return references_;
    // Buffers hold references, so none is left to play: the pull may stop.
    CurrentHost().closeAudio();
    openDevice = nullptr;
    delete this;
    return 0;
}

// The stored level only gates CreateSoundBuffer, which refuses while it is still 0.
HResult DirectSound::SetCooperativeLevel(HWND window, std::uint32_t level) {
    if (!window || !DescribeWindow(window).exists)
        return Refuse(DSERR_INVALIDPARAM, "DSOUND: no such window");
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) {
        return Refuse(DSERR_INVALIDPARAM, "DSOUND: unknown cooperative level");
    }
    level_ = level;
    return DS_OK;
}

// The description's size must match kBufferDescSize exactly. The primary flag decides which of the
// two creators builds the buffer.
HResult DirectSound::CreateSoundBuffer(const BufferDesc* desc, SoundBuffer** buffer, void* outer) {
    if (!buffer) return Refuse(DSERR_INVALIDPARAM, "DSOUND: no place for the buffer");
    *buffer = nullptr;
    if (outer) return Refuse(DSERR_NOAGGREGATION, "DSOUND: aggregation is not supported");
    if (!desc || desc->size != kBufferDescSize)
        return Refuse(DSERR_INVALIDPARAM, "DSOUND: bad buffer description");
    if (level_ == 0) return Refuse(DSERR_PRIOLEVELNEEDED, "DSOUND: no cooperative level set");
    if (desc->flags & DSBCAPS_PRIMARYBUFFER) return CreatePrimaryBuffer(*desc, buffer);
    return CreateSecondaryBuffer(*desc, buffer);
}

// The primary buffer stands for the mix itself: one per device, never locked or resampled.
HResult DirectSound::CreatePrimaryBuffer(const BufferDesc& desc, SoundBuffer** buffer) {
    if (desc.bufferBytes != 0 || desc.format || (desc.flags & DSBCAPS_CTRLFREQUENCY)) {
        return Refuse(DSERR_INVALIDPARAM, "DSOUND: a primary buffer has no size, format or rate");
    }
    // Repeated requests return the same object with one more reference; its destructor clears
    // primary_, so the next request builds a new one.
    if (primary_) {
        primary_->AddRef();
    } else {
        primary_ = new (std::nothrow) SoundBuffer(this, desc.flags);
        if (!primary_) return Refuse(DSERR_OUTOFMEMORY, "DSOUND: out of memory");
        // This flag makes Lock, Unlock, GetFormat and the position calls refuse, and makes Play,
        // Stop and GetStatus deal only with primaryPlaying_.
        primary_->primary_ = true;
    }
    *buffer = primary_;
    return DS_OK;
}

HResult DirectSound::CreateSecondaryBuffer(const BufferDesc& desc, SoundBuffer** buffer) {
    if (!desc.format) return Refuse(DSERR_INVALIDPARAM, "DSOUND: a secondary buffer needs a format");
    if (!MixableFormat(*desc.format)) return Refuse(DSERR_BADFORMAT, "DSOUND: unsupported wave format");
    if (desc.bufferBytes < DSBSIZE_MIN || desc.bufferBytes > DSBSIZE_MAX) {
        return Refuse(DSERR_INVALIDPARAM, "DSOUND: bad buffer size");
    }
    SampleBlock* samples = NewSilence(desc.bufferBytes, desc.format->wBitsPerSample);
    if (!samples) return Refuse(DSERR_OUTOFMEMORY, "DSOUND: out of memory for the samples");
    auto* made = new (std::nothrow) SoundBuffer(this, desc.flags);
    // The sample block is freed here by hand, because no buffer owns it yet.
    if (!made) {
        delete[] samples->bytes;
        delete samples;
        return Refuse(DSERR_OUTOFMEMORY, "DSOUND: out of memory");
    }
    made->samples_ = samples;
    made->bytes_ = desc.bufferBytes;
    made->format_ = *desc.format;
    made->frequency_ = desc.format->nSamplesPerSec;
    MixerVoice& voice = made->voice_;
    voice.samples = samples->bytes;
    // Whole frames only: 4410 bytes of stereo 16-bit audio give 4410 / 4 = 1102 frames, and the
    // last 2 bytes are never mixed.
    voice.frames = desc.bufferBytes / desc.format->nBlockAlign;
    voice.channels = desc.format->nChannels;
    voice.bitsPerSample = desc.format->wBitsPerSample;
    voice.step = StepForRate(made->frequency_);
    *buffer = made;
    return DS_OK;
}

// The copy plays the same samples with its own voice, but takes its volume, pan, rate and gain
// from the source as they stand now.
HResult DirectSound::DuplicateSoundBuffer(SoundBuffer* source, SoundBuffer** copy) {
    if (!copy) return Refuse(DSERR_INVALIDPARAM, "DSOUND: no place for the copy");
    *copy = nullptr;
    if (!source || source->device_ != this)
        return Refuse(DSERR_INVALIDPARAM, "DSOUND: not a buffer of this device");
    if (source->primary_) return Refuse(DSERR_INVALIDCALL, "DSOUND: the primary buffer cannot be duplicated");
    auto* made = new (std::nothrow) SoundBuffer(this, source->flags_);
    if (!made) return Refuse(DSERR_OUTOFMEMORY, "DSOUND: out of memory");
    // Raised before the copy shares the block, so whichever of the two buffers is destroyed last
    // frees the samples.
    ++source->samples_->users;
    made->samples_ = source->samples_;
    made->bytes_ = source->bytes_;
    made->format_ = source->format_;
    made->volume_ = source->volume_;
    made->pan_ = source->pan_;
    made->frequency_ = source->frequency_;
    // Only the main thread writes these fields of a voice, so they are read without the lock.
    MixerVoice& voice = made->voice_;
    voice.samples = source->voice_.samples;
    voice.frames = source->voice_.frames;
    voice.channels = source->voice_.channels;
    voice.bitsPerSample = source->voice_.bitsPerSample;
    voice.step = source->voice_.step;
    voice.gain = source->voice_.gain;
    *copy = made;
    return DS_OK;
}

// The reference taken here is dropped in Release, after the buffer is deleted.
SoundBuffer::SoundBuffer(DirectSound* device, std::uint32_t flags) : device_(device), flags_(flags) {
    device_->AddRef();
}

SoundBuffer::~SoundBuffer() {
    if (primary_) device_->primary_ = nullptr;
    if (samples_ && --samples_->users == 0) {
        delete[] samples_->bytes;
        delete samples_;
    }
}

// The voice leaves the mixer under the lock before deletion, so the mixer never reads a freed
// voice. The device pointer is saved first because this object is gone before device->Release,
// which may itself close the output.
std::uint32_t SoundBuffer::Release() {
    if (--references_ > 0) return references_;
    if (!primary_) {
        AudioLock lock;
        voice_.playing = false;
        device_->mixer_.Remove(&voice_);
    }
    DirectSound* device = device_;
    delete this;
    device->Release();
    return 0;
}

// Returns up to two regions of the circular buffer. With 1000 bytes, offset 800 and 300 bytes,
// part1 is 200 bytes at 800 and part2 is 100 bytes at the start. The regions are the buffer's own
// memory, so writes reach the mixer without a copy.
HResult SoundBuffer::Lock(std::uint32_t offset, std::uint32_t bytes, void** part1, std::uint32_t* size1,
                          void** part2, std::uint32_t* size2, std::uint32_t flags) {
    if (primary_) return Refuse(DSERR_INVALIDCALL, "DSOUND: the primary buffer cannot be locked");
    if (!part1 || !size1) return Refuse(DSERR_INVALIDPARAM, "DSOUND: no place for the locked region");
    if (flags & DSBLOCK_ENTIREBUFFER) {
        offset = 0;
        bytes = bytes_;
    } else if (flags & DSBLOCK_FROMWRITECURSOR) {
        std::uint32_t write = 0;
        GetCurrentPosition(nullptr, &write);
        offset = write;
    }
    // The range must start inside the buffer and span 1 to bytes_ bytes.
    if (offset >= bytes_ || bytes == 0 || bytes > bytes_)
        return Refuse(DSERR_INVALIDPARAM, "DSOUND: bad lock range");
    std::uint32_t first = bytes < bytes_ - offset ? bytes : bytes_ - offset;
    std::uint32_t rest = bytes - first;
    // A wrapping range needs somewhere to return the second region.
    if (rest > 0 && (!part2 || !size2)) return Refuse(DSERR_INVALIDPARAM, "DSOUND: the lock range wraps");
    *part1 = samples_->bytes + offset;
    *size1 = first;
    if (part2) *part2 = rest > 0 ? samples_->bytes : nullptr;
    if (size2) *size2 = rest;
    return DS_OK;
}

// Only checks that the regions fall inside the buffer, since Lock handed out the live samples and
// there is nothing to copy back.
HResult SoundBuffer::Unlock(void* part1, std::uint32_t size1, void*, std::uint32_t size2) {
    if (primary_) return Refuse(DSERR_INVALIDCALL, "DSOUND: the primary buffer cannot be locked");
    auto start = reinterpret_cast<std::uintptr_t>(samples_->bytes);
    auto first = reinterpret_cast<std::uintptr_t>(part1);
    // Built from subtractions so that no sum can overflow: the first region's start and length
    // must both fit within bytes_.
    bool inside = first >= start && first - start < bytes_ && size1 <= bytes_ - (first - start);
    if (!inside || size2 > bytes_ - size1) return Refuse(DSERR_INVALIDPARAM, "DSOUND: not a locked region");
    return DS_OK;
}

HResult SoundBuffer::GetFormat(WaveFormat* format) {
    if (!format) return Refuse(DSERR_INVALIDPARAM, "DSOUND: no place for the format");
    if (primary_) return Refuse(DSERR_INVALIDCALL, "DSOUND: the primary buffer's format is the device's");
    *format = format_;
    return DS_OK;
}

// A control is usable only if its flag was requested when the buffer was created.
HResult SoundBuffer::CheckControl(std::uint32_t control) const {
    if (!(flags_ & control)) return Refuse(DSERR_CONTROLUNAVAIL, "DSOUND: the buffer lacks that control");
    return DS_OK;
}

// Callers hold the audio lock, so the mixer never sees a gain that mixes an old volume with a new
// pan.
void SoundBuffer::ApplyLevels() { voice_.gain = GainsFor(volume_, pan_); }

HResult SoundBuffer::GetPan(std::int32_t* pan) {
    if (!pan) return Refuse(DSERR_INVALIDPARAM, "DSOUND: no place for the pan");
    if (HResult result = CheckControl(DSBCAPS_CTRLPAN); result != DS_OK) return result;
    *pan = pan_;
    return DS_OK;
}

HResult SoundBuffer::SetPan(std::int32_t pan) {
    if (HResult result = CheckControl(DSBCAPS_CTRLPAN); result != DS_OK) return result;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
        return Refuse(DSERR_INVALIDPARAM, "DSOUND: pan out of range");
    AudioLock lock;
    pan_ = pan;
    ApplyLevels();
    return DS_OK;
}

HResult SoundBuffer::GetVolume(std::int32_t* volume) {
    if (!volume) return Refuse(DSERR_INVALIDPARAM, "DSOUND: no place for the volume");
    if (HResult result = CheckControl(DSBCAPS_CTRLVOLUME); result != DS_OK) return result;
    *volume = volume_;
    return DS_OK;
}

HResult SoundBuffer::SetVolume(std::int32_t volume) {
    if (HResult result = CheckControl(DSBCAPS_CTRLVOLUME); result != DS_OK) return result;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) {
        return Refuse(DSERR_INVALIDPARAM, "DSOUND: volume out of range");
    }
    AudioLock lock;
    volume_ = volume;
    ApplyLevels();
    return DS_OK;
}

HResult SoundBuffer::GetFrequency(std::uint32_t* frequency) {
    if (!frequency) return Refuse(DSERR_INVALIDPARAM, "DSOUND: no place for the frequency");
    if (primary_) return Refuse(DSERR_CONTROLUNAVAIL, "DSOUND: the primary buffer has no rate control");
    if (HResult result = CheckControl(DSBCAPS_CTRLFREQUENCY); result != DS_OK) return result;
    *frequency = frequency_;
    return DS_OK;
}

// DSBFREQUENCY_ORIGINAL goes back to the format's own rate before the range check, and the voice's
// step is recomputed to match under the lock.
HResult SoundBuffer::SetFrequency(std::uint32_t frequency) {
    if (primary_) return Refuse(DSERR_CONTROLUNAVAIL, "DSOUND: the primary buffer has no rate control");
    if (HResult result = CheckControl(DSBCAPS_CTRLFREQUENCY); result != DS_OK) return result;
    if (frequency == DSBFREQUENCY_ORIGINAL) frequency = format_.nSamplesPerSec;
    if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) {
        return Refuse(DSERR_INVALIDPARAM, "DSOUND: frequency out of range");
    }
    AudioLock lock;
    frequency_ = frequency;
    voice_.step = StepForRate(frequency);
    return DS_OK;
}

// Sets the looping mode on every call, so Play can switch a playing buffer between one-shot and
// looping.
HResult SoundBuffer::Play(std::uint32_t reserved, std::uint32_t priority, std::uint32_t flags) {
    if (reserved != 0 || priority != 0) return Refuse(DSERR_INVALIDPARAM, "DSOUND: bad play arguments");
    if (primary_) {
        primaryPlaying_ = true;  // the mix runs anyway
        return DS_OK;
    }
    AudioLock lock;
    voice_.looping = (flags & DSBPLAY_LOOPING) != 0;
    voice_.playing = true;
    device_->mixer_.Add(&voice_);
    return DS_OK;
}

// Leaves voice_.position as it is.
HResult SoundBuffer::Stop() {
    if (primary_) {
        primaryPlaying_ = false;
        return DS_OK;
    }
    AudioLock lock;
    voice_.playing = false;
    device_->mixer_.Remove(&voice_);
    return DS_OK;
}

HResult SoundBuffer::SetCurrentPosition(std::uint32_t bytes) {
    if (primary_) return Refuse(DSERR_INVALIDCALL, "DSOUND: the primary buffer has no position");
    if (bytes >= bytes_) return Refuse(DSERR_INVALIDPARAM, "DSOUND: position past the end");
    AudioLock lock;
    // The position is fixed-point, with the frame in the high 32 bits; 1001 bytes at a block of 4
    // gives frame 250 and a fraction of 0.
    voice_.position = std::uint64_t{bytes / format_.nBlockAlign} << 32;
    return DS_OK;
}

// Both cursors are the frame the mixer reads next: the mix writes nothing ahead of it.
HResult SoundBuffer::GetCurrentPosition(std::uint32_t* play, std::uint32_t* write) {
    if (primary_) return Refuse(DSERR_INVALIDCALL, "DSOUND: the primary buffer has no position");
    std::uint32_t frame;
    {
        AudioLock lock;
        // Read under the lock because the mixer advances the position; the fraction is dropped.
        frame = static_cast<std::uint32_t>(voice_.position >> 32);
    }
    // Frame 250 at a block of 4 gives byte 1000 for both cursors.
    std::uint32_t cursor = frame * format_.nBlockAlign;
    if (play) *play = cursor;
    if (write) *write = cursor;
    return DS_OK;
}

// A primary buffer reports playing and looping from its Play until its Stop.
HResult SoundBuffer::GetStatus(std::uint32_t* status) {
    if (!status) return Refuse(DSERR_INVALIDPARAM, "DSOUND: no place for the status");
    if (primary_) {
        *status = primaryPlaying_ ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
        return DS_OK;
    }
    AudioLock lock;
    *status = voice_.playing ? DSBSTATUS_PLAYING | (voice_.looping ? DSBSTATUS_LOOPING : 0) : 0;
    return DS_OK;
}

}  // namespace platform
