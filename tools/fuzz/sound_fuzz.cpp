// Catches arbitrary bytes as a sound from memory (a RIFF WAVE image read directly, anything
// else through the decoder list and the Ogg Vorbis plug-in), then plays a little of it. RIFF
// images are also caught in the form without a length.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/ogg_decoder.h"
#include "audio/sound.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_host.h"
#include "runtime/runtime_heaps.h"

namespace {

// The data is given with its length: length 0 is the form that trusts the image unbounded.
constexpr std::size_t kMaxInput = std::size_t{1} << 22;

bool Start() {
    platform::headless::Install();
    StartRuntimeHeaps();
    UseOGGSoundDecoder();
    return InitSound() != nullptr;
}

// libvorbisfile 1.3.7 loses one serial-number list (8 bytes) when the bisection over a damaged
// chained stream fails inside ov_open_callbacks; it is not ours to free. Leaks of our own
// blocks, libvorbis's and libogg's are still reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisfile.so\n"; }

// The form without a length, for a RIFF image whose header declares no more than the input
// holds: caught from a copy of exactly 8 + its declared size, so any read past that bound
// is caught by the address sanitizer.
void CatchWithoutLength(const std::uint8_t* data, std::size_t size) {
    if (size < 8 || std::memcmp(data, "RIFF", 4) != 0) return;
    const std::size_t declared = 8 + (std::size_t{data[4]} | std::size_t{data[5]} << 8 |
                                      std::size_t{data[6]} << 16 | std::size_t{data[7]} << 24);
    if (declared > size) return;
    std::vector<std::uint8_t> image(data, data + declared);
    ObjectNumber sound = CatchSound(DynamicNumber, image.data(), 0);
    if (sound) FreeSound(sound);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool started = Start();
    if (!started || size == 0 || size > kMaxInput) return 0;
    CatchWithoutLength(data, size);
    // Odd sizes go under number 0 and stay there until the next one replaces them; even
    // ones are dynamic and freed at once.
    ObjectNumber number = size % 2 ? 0 : DynamicNumber;
    ObjectNumber sound = CatchSound(number, data, static_cast<std::uint32_t>(size));
    if (sound == 0) return 0;
    if (number == 0) sound = 0;
    PlaySound(sound, kSoundLoop);
    PlaySound(sound, kSoundExtraVoice);
    platform::headless::ResetAudio();
    platform::headless::RenderAudio(300);
    if (number == DynamicNumber) FreeSound(sound);
    return 0;
}
