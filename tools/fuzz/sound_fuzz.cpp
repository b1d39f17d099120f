// Catches arbitrary bytes as a sound from memory (a RIFF WAVE image read directly, anything
// else through the decoder list and the Ogg Vorbis plug-in), then plays a little of it.
#include <cstddef>
#include <cstdint>

#include "audio/ogg_decoder.h"
#include "audio/sound.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_host.h"
#include "runtime/private_heap.h"
#include "runtime/runtime_heaps.h"
#include "runtime/node_list.h"

namespace {

// The data is given with its length: length 0 is the form that trusts the image unbounded.
constexpr std::size_t kMaxInput = std::size_t{1} << 22;

bool Start() {
    platform::headless::Install();
    MainHeap = HeapCreate(false, 0);
    InitNodeLists();
    UseOGGSoundDecoder();
    return InitSound() != nullptr;
}

}  // namespace

// libvorbisfile 1.3.7 loses one serial-number list (8 bytes) when the bisection over a damaged
// chained stream fails inside ov_open_callbacks; it is not ours to free. Leaks of our own
// blocks, libvorbis's and libogg's are still reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisfile.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool started = Start();
    if (!started || size == 0 || size > kMaxInput) return 0;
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
