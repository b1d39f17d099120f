/*
 * Keeps a fixed table of decoder plug-ins in registration order and opens data with the first
 * whose open accepts it. The instance header is then stamped with that plug-in, so the caller's
 * later read, query and close calls reach the same one.
 */
#include "audio/sound_decoder.h"

#include "platform/core/error.h"

namespace {
const SoundDecoder* decoders[kMaxSoundDecoders];
int decoderCount = 0;
}  // namespace

bool RegisterSoundDecoder(const SoundDecoder* decoder) {
    if (!decoder) return platform::Fail("SOUND: no decoder to register");
    if (decoderCount == kMaxSoundDecoders) return platform::Fail("SOUND: the decoder list is full");
    decoders[decoderCount++] = decoder;
    return true;
}

int SoundDecoderCount() { return decoderCount; }

// A plug-in that refuses the data is skipped, and the first to accept ends the search, so an
// earlier registration wins when two could decode it.
SoundDecoderInstance* OpenSoundDecoder(const void* address, std::uint32_t length) {
    for (int i = 0; i < decoderCount; ++i) {
        SoundDecoderInstance* instance = decoders[i]->open(address, length);
        if (!instance) continue;
        instance->decoder = decoders[i];
        instance->file = nullptr;
        return instance;
    }
    return platform::Fail("SOUND: no decoder takes the data");
}

void CloseSoundDecoder(SoundDecoderInstance* instance) {
    if (instance) instance->decoder->close(instance);
}
