/*
 * Holds the single open output in file-level state. OpenAudio asks the page for Web Audio and then
 * records the pull callback and its user. Afterwards each page callback calls
 * quorvelt_web_pull_audio, which fills a reused buffer through that callback.
 */
#include "platform/web/web_audio.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <vector>

#include "platform/core/error.h"
#include "platform/web/web_calls.h"

namespace platform::web {

namespace {
AudioPull openPull = nullptr;
void* openUser = nullptr;
std::vector<std::int16_t> pulled;
}  // namespace

bool OpenAudio(AudioPull pull, void* user) {
    if (!pull) return Fail("web audio: no mixer to pull");
    // A second open fails while one is held, and the recorded callback stays unchanged.
    if (openPull) return Fail("web audio: the output is already open");
    if (!quorvelt_web_open_audio(kOutputRate)) return Fail("web audio: the page has no Web Audio");
    openPull = pull;
    openUser = user;
    return true;
}

void CloseAudio() {
    quorvelt_web_close_audio();
    openPull = nullptr;
    openUser = nullptr;
}

void LockAudio() {}

void UnlockAudio() {}

}  // namespace platform::web

// Called by the page's audio callback: frameCount stereo frames, interleaved; silence when
// no output is open.
extern "C" EMSCRIPTEN_KEEPALIVE const std::int16_t* quorvelt_web_pull_audio(std::uint32_t frameCount) {
    using namespace platform::web;
    // Zero-filling gives silence when nothing is open. The returned pointer stays valid only until
    // the next pull reassigns the vector.
    pulled.assign(std::size_t{frameCount} * 2, 0);
    if (openPull) openPull(pulled.data(), frameCount, openUser);
    return pulled.data();
}
