#include "audio/sound.h"

#include <algorithm>
#include <cstring>

#include "audio/sound_decoder.h"
#include "platform/core/error.h"
#include "platform/modules/modules.h"
#include "platform/sound/direct_sound.h"
#include "runtime/byte_order.h"
#include "runtime/event_pump.h"
#include "runtime/node_list.h"
#include "runtime/runtime_heaps.h"

using platform::DirectSound;
using platform::DS_OK;
using platform::SoundBuffer;
using platform::WaveFormat;

namespace {

using DirectSoundCreateEntry = platform::HResult (*)(const platform::Guid*, DirectSound**, void*);

struct SoundState {
    DirectSound* device;
    SoundBuffer* primary;  // asked for once so the device settles its format; not used after
    platform::Module* library;
    ObjectRegistry* sounds;
};
SoundState state;

// Static, with frequency, pan and volume controls, audible without focus, exact positions.
constexpr std::uint32_t kSoundBufferFlags =
    platform::DSBCAPS_STATIC | platform::DSBCAPS_CTRLFREQUENCY | platform::DSBCAPS_CTRLPAN |
    platform::DSBCAPS_CTRLVOLUME | platform::DSBCAPS_GLOBALFOCUS | platform::DSBCAPS_GETCURRENTPOSITION2;
static_assert(kSoundBufferFlags == 0x000180E2);

// Caps the memory one decoded sound takes: 362.8 s of 44,100 Hz 16-bit stereo.
constexpr std::int64_t kMaxDecodedBytes = 64000000;

// What goes into a device buffer.
struct SoundData {
    WaveFormat format;
    const std::uint8_t* samples;
    std::uint32_t bytes;
    void* decoded;  // the MainHeap block of a decoded sound, freed once copied
};

bool IsTag(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Whether bytes from offset lie inside the first limit bytes of the data.
bool Fits(std::uint64_t limit, std::uint64_t offset, std::uint64_t bytes) { return offset + bytes <= limit; }

// Length 0 means the caller vouches for the image's header: the first 4 bytes are read.
bool IsRiff(const std::uint8_t* data, std::uint32_t length) {
    return (length == 0 || length >= 4) && IsTag(data, "RIFF");
}

// How far a RIFF image may be read: its length, or without one the 8 + size its header
// declares, so that an image without a "data" chunk is never walked past its end.
std::uint64_t WaveLimit(const std::uint8_t* data, std::uint32_t length) {
    if (length != 0) return length;
    return 8 + std::uint64_t{ReadLittle32(data + 4)};
}

// The chunks after "fmt " are skipped up to "data", each advance 8 + its size with no pad
// byte. The 64-bit offset grows by at least 8 a step, so the walk always ends.
bool ReadWave(const std::uint8_t* data, std::uint64_t limit, SoundData* sound) {
    if (!Fits(limit, 12, 8)) return platform::Fail("SOUND: the RIFF image ends before its first chunk");
    if (!IsTag(data + 12, "fmt "))
        return platform::Fail("SOUND: the RIFF image does not start with \"fmt \"");
    std::uint64_t formatBytes = ReadLittle32(data + 16);
    if (!Fits(limit, 20, formatBytes)) return platform::Fail("SOUND: a chunk runs past the end of the data");
    // Copied, never aliased: the chunk may be short or unaligned. Missing fields read as 0.
    sound->format = {};
    std::memcpy(&sound->format, data + 20,
                formatBytes < platform::kWaveFormatBytes ? formatBytes : platform::kWaveFormatBytes);
    for (std::uint64_t offset = 20 + formatBytes;;) {
        if (!Fits(limit, offset, 8)) return platform::Fail("SOUND: the RIFF image has no \"data\" chunk");
        std::uint64_t size = ReadLittle32(data + offset + 4);
        if (!Fits(limit, offset + 8, size))
            return platform::Fail("SOUND: a chunk runs past the end of the data");
        if (IsTag(data + offset, "data")) {
            sound->samples = data + offset + 8;
            sound->bytes = static_cast<std::uint32_t>(size);
            return true;
        }
        offset += 8 + size;
    }
}

// Announced frames x channels x 2 bytes, worked out in 64 bits and capped.
std::int64_t DecodedBytes(std::int32_t frames, std::int32_t channels) {
    std::int64_t bytes = std::int64_t{frames} * channels * 2;
    return bytes > kMaxDecodedBytes ? kMaxDecodedBytes : bytes;
}

bool CheckDecoded(std::int32_t channels, std::int32_t frames, std::int32_t rate) {
    if (channels != 1 && channels != 2) return platform::Fail("SOUND: a decoded sound needs 1 or 2 channels");
    if (frames <= 0) return platform::Fail("SOUND: the decoded sound has no frames");
    if (rate <= 0) return platform::Fail("SOUND: the decoded sound has no sample rate");
    return true;
}

bool Decode(const void* address, std::uint32_t length, SoundData* sound) {
    SoundDecoderInstance* instance = OpenSoundDecoder(address, length);
    if (!instance) return false;
    const SoundDecoder& decoder = *instance->decoder;
    std::int32_t channels = decoder.channels(instance);
    std::int32_t frames = decoder.frames(instance);
    std::int32_t rate = decoder.rate(instance);
    if (!CheckDecoded(channels, frames, rate)) {
        CloseSoundDecoder(instance);
        return false;
    }
    auto bytes = static_cast<std::int32_t>(DecodedBytes(frames, channels));
    auto* block = static_cast<std::uint8_t*>(HeapAlloc(MainHeap, static_cast<std::size_t>(bytes), false));
    if (!block) {
        CloseSoundDecoder(instance);
        return platform::Fail("SOUND: out of memory for the decoded sound");
    }
    std::int32_t delivered = decoder.read(instance, block, bytes);
    delivered = std::clamp(delivered, 0, bytes);
    std::memset(block + delivered, 0,
                static_cast<std::size_t>(bytes - delivered));  // a short stream ends in silence
    CloseSoundDecoder(instance);
    auto blockAlign = static_cast<std::uint16_t>(channels * 2);
    sound->format = {platform::WAVE_FORMAT_PCM,
                     static_cast<std::uint16_t>(channels),
                     static_cast<std::uint32_t>(rate),
                     static_cast<std::uint32_t>(rate) * blockAlign,
                     blockAlign,
                     16,
                     0};
    sound->samples = block;
    sound->bytes = static_cast<std::uint32_t>(bytes);
    sound->decoded = block;
    return true;
}

// A device buffer holding the sound, left locked so that the region can be unlocked once
// the record is filled. The device's reason for a refusal stays in LastError().
SoundBuffer* MakeBuffer(const SoundData& sound, void** region, std::uint32_t* regionBytes) {
    platform::BufferDesc desc = {
        platform::kBufferDescSize, kSoundBufferFlags, sound.bytes, 0, &sound.format, {}};
    SoundBuffer* buffer = nullptr;
    if (state.device->CreateSoundBuffer(&desc, &buffer, nullptr) != DS_OK) return nullptr;
    if (buffer->Lock(0, sound.bytes, region, regionBytes, nullptr, nullptr, 0) != DS_OK) {
        buffer->Release();
        return nullptr;
    }
    std::memcpy(*region, sound.samples, *regionBytes);
    return buffer;
}

// The record is taken only now, so a failure before leaves a sound under that number intact.
ObjectNumber Publish(ObjectNumber sound, const SoundData& data) {
    void* region = nullptr;
    std::uint32_t regionBytes = 0;
    SoundBuffer* buffer = MakeBuffer(data, &region, &regionBytes);
    if (!buffer) return 0;
    auto* record = static_cast<SoundRecord*>(AllocateObject(state.sounds, sound));
    if (!record) {
        buffer->Unlock(region, regionBytes, nullptr, 0);
        buffer->Release();
        return platform::Fail("SOUND: no room for the sound");
    }
    record->buffer = buffer;
    record->voices = nullptr;
    buffer->GetPan(&record->pan);
    buffer->GetFrequency(&record->frequency);
    buffer->GetVolume(&record->volume);
    buffer->Unlock(region, regionBytes, nullptr, 0);
    return sound == DynamicNumber ? reinterpret_cast<ObjectNumber>(record)
                                  : reinterpret_cast<ObjectNumber>(buffer);
}

// Checks dynamic handles too, so a freed or made-up handle is not followed.
SoundRecord* Find(ObjectNumber sound) {
    return state.sounds ? static_cast<SoundRecord*>(IsObject(state.sounds, sound)) : nullptr;
}

SoundBuffer*& VoiceBuffer(ListNode* node) { return *static_cast<SoundBuffer**>(PayloadOf(node)); }

// Releases the voices that have finished. Looping voices still play and are kept until
// their sound is freed.
void PruneVoices(SoundRecord& record) {
    for (ListNode* node = record.voices; node;) {
        ListNode* older = node->older;
        std::uint32_t status = 0;
        VoiceBuffer(node)->GetStatus(&status);
        if (!(status & platform::DSBSTATUS_PLAYING)) {
            VoiceBuffer(node)->Release();
            RemoveListNode(&record.voices, PayloadOf(node));
        }
        node = older;
    }
}

std::intptr_t PlayExtraVoice(SoundRecord& record, std::uint32_t playFlags) {
    PruneVoices(record);
    void* payload = AddListNode(&record.voices, sizeof(ListNode) + sizeof(SoundBuffer*));
    if (!payload) return platform::Fail("SOUND: out of memory for a voice");
    SoundBuffer* copy = nullptr;
    if (state.device->DuplicateSoundBuffer(record.buffer, &copy) != DS_OK) {
        RemoveListNode(&record.voices, payload);
        return 0;
    }
    VoiceBuffer(NodeOf(payload)) = copy;
    copy->SetFrequency(record.frequency);
    copy->SetVolume(record.volume);
    copy->SetPan(record.pan);
    copy->Play(0, 0, playFlags);
    return reinterpret_cast<std::intptr_t>(payload);
}

void ReleaseVoices(SoundRecord& record) {
    while (ListNode* node = record.voices) {
        VoiceBuffer(node)->Release();
        RemoveListNode(&record.voices, PayloadOf(node));
    }
}

// The device is published only when every step succeeded; a failure gives back what it took,
// so a later InitSound starts afresh.
bool OpenDevice() {
    platform::Module* library = platform::LoadLibrary("DSOUND.DLL");
    if (!library) return false;  // the platform's reason stands
    auto create =
        reinterpret_cast<DirectSoundCreateEntry>(platform::GetProcAddress(library, "DirectSoundCreate"));
    if (!create) {
        platform::FreeLibrary(library);
        return platform::Fail("SOUND: DSOUND.DLL has no DirectSoundCreate");
    }
    DirectSound* device = nullptr;
    if (create(nullptr, &device, nullptr) != DS_OK) {
        platform::FreeLibrary(library);
        return false;
    }
    platform::BufferDesc primaryDesc = {
        platform::kBufferDescSize, platform::DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, {}};
    SoundBuffer* primary = nullptr;
    if (device->SetCooperativeLevel(ScreenWindow, platform::DSSCL_PRIORITY) != DS_OK ||
        device->CreateSoundBuffer(&primaryDesc, &primary, nullptr) != DS_OK) {
        device->Release();
        platform::FreeLibrary(library);
        return false;
    }
    state.library = library;
    state.device = device;
    state.primary = primary;
    return true;
}

}  // namespace

ObjectRegistry* InitSound() {
    // Kept across calls, so a second InitSound loses no sound.
    if (!state.sounds) state.sounds = NewObjectRegistry(sizeof(SoundRecord), 64, FreeSound);
    if (!state.sounds) return platform::Fail("SOUND: out of memory for the sound registry");
    if (!CreateScreenWindow() || !ScreenWindow)
        return platform::Fail("SOUND: no window for the sound device");
    if (!state.device && !OpenDevice()) return nullptr;
    return state.sounds;
}

ObjectNumber CatchSound(ObjectNumber sound, const void* address, std::uint32_t length) {
    if (!address) return platform::Fail("SOUND: no sound data");
    if (!state.device) return platform::Fail("SOUND: no sound device");
    const auto* data = static_cast<const std::uint8_t*>(address);
    SoundData contents{};
    bool read = IsRiff(data, length) ? ReadWave(data, WaveLimit(data, length), &contents)
                                     : Decode(address, length, &contents);
    if (!read) return 0;
    ObjectNumber result = Publish(sound, contents);
    HeapFree(MainHeap, contents.decoded);
    return result;
}

std::intptr_t PlaySound(ObjectNumber sound, std::uint32_t flags) {
    SoundRecord* record = Find(sound);
    if (!record) return platform::Fail("SOUND: no such sound");
    std::uint32_t playFlags = (flags & kSoundLoop) ? platform::DSBPLAY_LOOPING : 0;
    if (flags & kSoundExtraVoice) return PlayExtraVoice(*record, playFlags);
    record->buffer->Stop();
    record->buffer->SetCurrentPosition(0);
    return record->buffer->Play(0, 0, playFlags) == DS_OK ? 1 : 0;
}

void FreeSound(ObjectNumber sound) {
    SoundRecord* record = Find(sound);
    if (!record) return;
    ReleaseVoices(*record);
    record->buffer->Release();
    FreeObjectSlot(state.sounds, sound);
}

void EndSound() {
    if (!state.sounds) return;
    ResetObjectEnumeration(state.sounds);
    ObjectNumber number;
    while (NextObject(state.sounds, &number)) FreeSound(number);
    if (state.primary) state.primary->Release();
    if (state.device) state.device->Release();
    if (state.library) platform::FreeLibrary(state.library);
    state = {};  // the registry's memory goes with MainHeap
}
