// Sound benchmarks on the headless host: (a) catching the tune, against oggdec decoding the
// same bytes in the same run; (b) the mixer's cost per second of audio for 1 and 32 voices.
// Prints the figures, then one JSON line.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "audio/ogg_decoder.h"
#include "audio/sound.h"
#include "audio/sound_decoder.h"
#include "platform/sound/direct_sound.h"
#include "platform/core/error.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_host.h"
#include "runtime/event_pump.h"
#include "runtime/private_heap.h"
#include "runtime/runtime_heaps.h"
#include "runtime/node_list.h"

extern char** environ;

namespace {

// Processor time of this thread: the machine is shared, so wall time would count others' work.
double CpuMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

constexpr int kRuns = 5;
constexpr int kMixSeconds = 60;

double MillisecondsSince(double start) { return CpuMilliseconds() - start; }

double Best(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

double CatchTune() {
    double start = CpuMilliseconds();
    ObjectNumber tune = CatchSound(DynamicNumber, MusicStream, static_cast<std::uint32_t>(MusicStreamSize));
    double ms = MillisecondsSince(start);
    if (!tune) {
        std::fprintf(stderr, "sound-bench: CatchSound failed: %s\n", platform::LastError());
        std::exit(1);
    }
    FreeSound(tune);
    return ms;
}

// Only the decoding part of a catch: open, one read of the whole sound, close.
double DecodeTune() {
    std::vector<std::uint8_t> pcm(11679656);
    double start = CpuMilliseconds();
    SoundDecoderInstance* instance =
        OpenSoundDecoder(MusicStream, static_cast<std::uint32_t>(MusicStreamSize));
    if (!instance) std::exit(1);
    instance->decoder->read(instance, pcm.data(), static_cast<std::int32_t>(pcm.size()));
    CloseSoundDecoder(instance);
    return MillisecondsSince(start);
}

// oggdec decoding the same bytes to /dev/null, its processor time (start-up included); a
// negative result when it cannot be run.
double RunOggdec(const std::string& path) {
    const char* argv[] = {"oggdec", "-Q", "-o", "/dev/null", path.c_str(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "oggdec", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

std::string WriteTuneFile() {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir ? dir : "/tmp") + "/quorvelt-sound-bench-XXXXXX";
    int fd = mkstemp(path.data());
    if (fd < 0) return {};
    bool written = write(fd, MusicStream, MusicStreamSize) == static_cast<ssize_t>(MusicStreamSize);
    close(fd);
    return written ? path : std::string{};
}

// Milliseconds of processor time the mixer takes per second of output, with voiceCount
// looping voices over the tune: the first at the output's own rate, the rest resampled,
// with their own volume and pan.
double MixCost(int voiceCount) {
    using namespace platform;
    DirectSound* device = nullptr;
    if (DirectSoundCreate(nullptr, &device, nullptr) != DS_OK ||
        device->SetCooperativeLevel(ScreenWindow, DSSCL_PRIORITY) != DS_OK) {
        std::fprintf(stderr, "sound-bench: no device: %s\n", LastError());
        std::exit(1);
    }
    WaveFormat format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    BufferDesc desc{kBufferDescSize, DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME,
                    11679656,        0,
                    &format,         {}};
    std::vector<SoundBuffer*> voices(1);
    device->CreateSoundBuffer(&desc, &voices[0], nullptr);
    for (int i = 1; i < voiceCount; ++i) {
        SoundBuffer* copy = nullptr;
        device->DuplicateSoundBuffer(voices[0], &copy);
        copy->SetFrequency(22050 + 1500 * static_cast<std::uint32_t>(i));
        copy->SetVolume(-100 * i);
        copy->SetPan(i % 2 ? -300 * i : 300 * i);
        voices.push_back(copy);
    }
    for (SoundBuffer* voice : voices) voice->Play(0, 0, DSBPLAY_LOOPING);
    double start = CpuMilliseconds();
    for (int second = 0; second < kMixSeconds; ++second) {
        headless::ResetAudio();
        for (int block = 0; block < 43; ++block) headless::RenderAudio(1024);  // 44,032 frames
        headless::RenderAudio(68);
    }
    double ms = MillisecondsSince(start) / kMixSeconds;
    for (SoundBuffer* voice : voices) voice->Release();
    device->Release();
    return ms;
}

}  // namespace

int main() {
    platform::headless::Install();
    MainHeap = HeapCreate(false, 0);
    InitNodeLists();
    UseOGGSoundDecoder();
    if (!InitSound()) {
        std::fprintf(stderr, "sound-bench: InitSound failed: %s\n", platform::LastError());
        return 1;
    }
    std::string path = WriteTuneFile();
    std::vector<double> catches, decodes, oggdecs;
    for (int run = 0; run < kRuns; ++run) {
        catches.push_back(CatchTune());
        decodes.push_back(DecodeTune());
        if (!path.empty()) oggdecs.push_back(RunOggdec(path));
    }
    if (!path.empty()) unlink(path.c_str());
    bool haveOggdec = !oggdecs.empty() && *std::min_element(oggdecs.begin(), oggdecs.end()) > 0;
    double catchMs = Best(catches), decodeMs = Best(decodes), oggdecMs = haveOggdec ? Best(oggdecs) : -1;
    std::printf("tune (%zu bytes, 2,919,914 frames), best of %d:\n", MusicStreamSize, kRuns);
    std::printf("  CatchSound          %8.1f ms\n", catchMs);
    std::printf("  decode only         %8.1f ms\n", decodeMs);
    if (haveOggdec)
        std::printf("  oggdec to /dev/null %8.1f ms  (CatchSound / oggdec = %.3f)\n", oggdecMs,
                    catchMs / oggdecMs);
    else
        std::printf("  oggdec              not available\n");

    // Mixing in the same device the sound layer would use, so the sound layer steps aside.
    EndSound();
    double one = MixCost(1), many = MixCost(32);
    std::printf("mixing, per second of 44,100 Hz stereo output (%d s measured):\n", kMixSeconds);
    std::printf("   1 voice   %7.3f ms  (%.3f%% of a core)\n", one, one / 10.0);
    std::printf("  32 voices  %7.3f ms  (%.3f%% of a core)\n", many, many / 10.0);

    std::printf(
        "{\"tune_bytes\": %zu, \"catch_ms\": %.1f, \"decode_ms\": %.1f, \"oggdec_ms\": %.1f, "
        "\"catch_vs_oggdec\": %.3f, \"mix_1_voice_ms_per_s\": %.3f, \"mix_1_voice_core_percent\": %.3f, "
        "\"mix_32_voices_ms_per_s\": %.3f, \"mix_32_voices_core_percent\": %.3f}\n",
        MusicStreamSize, catchMs, decodeMs, oggdecMs, haveOggdec ? catchMs / oggdecMs : -1.0, one, one / 10.0,
        many, many / 10.0);
    HeapDestroy(MainHeap);
    return 0;
}
