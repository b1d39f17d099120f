#include "audio/ogg_decoder.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>

#include "audio/sound_decoder.h"
#include "platform/core/error.h"
#include "runtime/runtime_heaps.h"

namespace {

struct OggInstance {
    SoundDecoderInstance header;
    OggVorbis_File vorbisFile;
    std::int32_t channels;
    std::int32_t frames;
    std::int32_t rate;
    const std::uint8_t* data;
    std::uint32_t position;
    std::uint32_t size;
};

constexpr int kReadChunk = 4096;

OggInstance* InstanceOf(void* source) { return static_cast<OggInstance*>(source); }

SoundDecoderInstance* Open(const void* address, std::uint32_t length) {
    auto* instance = static_cast<OggInstance*>(HeapAlloc(MainHeap, sizeof(OggInstance), false));
    if (!instance) return platform::Fail("OGG: out of memory");
    instance->data = static_cast<const std::uint8_t*>(address);
    instance->position = 0;
    instance->size = length;
    const ov_callbacks callbacks = {MemoryRead, MemorySeek, MemoryClose, MemoryTell};
    // On failure vorbisfile has already cleared its state.
    if (ov_open_callbacks(instance, &instance->vorbisFile, nullptr, 0, callbacks) < 0) {
        HeapFree(MainHeap, instance);
        return platform::Fail("OGG: not an Ogg Vorbis stream");
    }
    const vorbis_info* info = ov_info(&instance->vorbisFile, -1);
    if (!info) {
        ov_clear(&instance->vorbisFile);
        HeapFree(MainHeap, instance);
        return platform::Fail("OGG: the stream has no information header");
    }
    instance->channels = info->channels;
    instance->rate = static_cast<std::int32_t>(info->rate);
    // Only the low 32 bits are kept; a negative count (an unmeasured stream) is refused later.
    instance->frames =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(ov_pcm_total(&instance->vorbisFile, -1)));
    return &instance->header;
}

// A hole or a bad link is skipped and reading goes on with what follows; any other failure
// ends the read, and so does a run of skips that delivers nothing, so a result that keeps
// coming back can't hold the loop.
constexpr int kMaxSkipsInARow = 256;

std::int32_t Read(SoundDecoderInstance* decoderInstance, void* destination, std::int32_t count) {
    auto* instance = reinterpret_cast<OggInstance*>(decoderInstance);
    auto* out = static_cast<char*>(destination);
    std::int32_t done = 0;
    int skips = 0;
    while (done < count) {
        int chunk = count - done < kReadChunk ? count - done : kReadChunk;
        int section = 0;
        long got = ov_read(&instance->vorbisFile, out + done, chunk, 0, 2, 1, &section);
        if (got == OV_HOLE || got == OV_EBADLINK) {
            if (++skips > kMaxSkipsInARow) break;
            continue;
        }
        if (got <= 0) break;
        skips = 0;
        done += static_cast<std::int32_t>(got);
    }
    return done;
}

std::int32_t Channels(SoundDecoderInstance* instance) {
    return reinterpret_cast<OggInstance*>(instance)->channels;
}
std::int32_t Frames(SoundDecoderInstance* instance) {
    return reinterpret_cast<OggInstance*>(instance)->frames;
}
std::int32_t Rate(SoundDecoderInstance* instance) { return reinterpret_cast<OggInstance*>(instance)->rate; }

void Close(SoundDecoderInstance* decoderInstance) {
    auto* instance = reinterpret_cast<OggInstance*>(decoderInstance);
    ov_clear(&instance->vorbisFile);
    HeapFree(MainHeap, instance);
}

const SoundDecoder oggDecoder = {Open, Read, Channels, Frames, Rate, Close};

}  // namespace

void UseOGGSoundDecoder() {
    static bool registered = false;  // a second entry would probe Ogg twice
    if (!registered) registered = RegisterSoundDecoder(&oggDecoder);
}

std::size_t MemoryRead(void* destination, std::size_t, std::size_t count, void* source) {
    OggInstance* instance = InstanceOf(source);
    // Unsigned: a seek before the start wraps far past the end and reads nothing.
    if (instance->position >= instance->size) return 0;
    std::size_t left = instance->size - instance->position;
    std::size_t n = count < left ? count : left;
    std::memcpy(destination, instance->data + instance->position, n);
    instance->position += static_cast<std::uint32_t>(n);
    return n;
}

int MemorySeek(void* source, std::int64_t offset, int whence) {
    OggInstance* instance = InstanceOf(source);
    auto move = static_cast<std::uint64_t>(offset);  // the position keeps the low 32 bits
    if (whence == SEEK_SET) instance->position = static_cast<std::uint32_t>(move);
    if (whence == SEEK_CUR) instance->position = static_cast<std::uint32_t>(instance->position + move);
    if (whence == SEEK_END) instance->position = static_cast<std::uint32_t>(instance->size + move);
    return 0;
}

int MemoryClose(void* source) {
    InstanceOf(source)->position = 0;
    return 0;
}

long MemoryTell(void* source) { return InstanceOf(source)->position; }
