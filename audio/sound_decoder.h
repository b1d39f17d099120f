#pragma once
// Sound decoder plug-ins, chosen by content: each registered plug-in is offered the data in
// registration order and the first that opens it decodes it to 16-bit signed little-endian
// PCM, channels interleaved (one frame = channels x 2 bytes).
#include <cstdint>

struct SoundDecoder;

// Every decoder instance begins with this header; the plug-in's own state follows it.
struct SoundDecoderInstance {
    const SoundDecoder* decoder;  // filled by OpenSoundDecoder
    void* file;                   // null: data in memory is the only kind opened
};

struct SoundDecoder {
    // Null when this plug-in does not take the data. The data must stay valid until close.
    SoundDecoderInstance* (*open)(const void* address, std::uint32_t length);
    // Decodes up to count bytes into destination; returns the bytes delivered, fewer only at the end.
    std::int32_t (*read)(SoundDecoderInstance* instance, void* destination, std::int32_t count);
    std::int32_t (*channels)(SoundDecoderInstance* instance);
    std::int32_t (*frames)(SoundDecoderInstance* instance);  // samples per channel
    std::int32_t (*rate)(SoundDecoderInstance* instance);    // Hz
    void (*close)(SoundDecoderInstance* instance);           // ends decoding and frees the instance
};

constexpr int kMaxSoundDecoders = 100;

// Appends a plug-in whose record lives as long as the process; false when the list is full.
bool RegisterSoundDecoder(const SoundDecoder* decoder);
int SoundDecoderCount();

// The first plug-in that opens the data, as an open instance; null when none takes it.
SoundDecoderInstance* OpenSoundDecoder(const void* address, std::uint32_t length);
void CloseSoundDecoder(SoundDecoderInstance* instance);  // null is ignored
