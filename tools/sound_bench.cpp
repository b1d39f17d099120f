// Sound benchmarks on the headless host: (a) catching the tune, against oggdec decoding the
// same bytes in the same run; (b) the mixer's cost per second of audio for 1 and 32 voices
// playing the tune. Prints the medians, then one JSON line.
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
#include "platform/core/error.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_host.h"
#include "platform/sound/direct_sound.h"
#include "runtime/event_pump.h"
#include "runtime/runtime_heaps.h"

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

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "sound-bench: %s: %s\n", what, platform::LastError());
    std::exit(1);
}

// The tune as 16-bit PCM, decoded once: the one source of its size and format.
struct Tune {
    std::vector<std::uint8_t> pcm;
    std::int32_t frames = 0;
    std::int32_t channels = 0;
    std::int32_t rate = 0;
};

// Decodes the whole tune into pcm, which must hold exactly its bytes: open, one read, close.
void DecodeInto(std::vector<std::uint8_t>& pcm) {
    SoundDecoderInstance* instance =
        OpenSoundDecoder(MusicStream, static_cast<std::uint32_t>(MusicStreamSize));
    if (!instance) Fail("no decoder takes the tune");
    const std::int32_t got =
        instance->decoder->read(instance, pcm.data(), static_cast<std::int32_t>(pcm.size()));
    CloseSoundDecoder(instance);
    if (got != static_cast<std::int32_t>(pcm.size()))
        Fail("the decoder delivered fewer bytes than it announced");
}

Tune DecodeTuneOnce() {
    SoundDecoderInstance* instance =
        OpenSoundDecoder(MusicStream, static_cast<std::uint32_t>(MusicStreamSize));
    if (!instance) Fail("no decoder takes the tune");
    Tune tune;
    tune.frames = instance->decoder->frames(instance);
    tune.channels = instance->decoder->channels(instance);
    tune.rate = instance->decoder->rate(instance);
    CloseSoundDecoder(instance);
    if (tune.frames <= 0 || tune.channels != 2 || tune.rate != 44100)
        Fail("the tune is not 44,100 Hz stereo");
    tune.pcm.resize(std::size_t(tune.frames) * std::size_t(tune.channels) * 2);
    DecodeInto(tune.pcm);
    return tune;
}

double CatchTune() {
    double start = CpuMilliseconds();
    ObjectNumber tune = CatchSound(DynamicNumber, MusicStream, static_cast<std::uint32_t>(MusicStreamSize));
    double ms = MillisecondsSince(start);
    if (!tune) Fail("CatchSound failed");
    FreeSound(tune);
    return ms;
}

// Only the decoding part of a catch: open, one read of the whole sound, close.
double DecodeTune(std::vector<std::uint8_t>& pcm) {
    double start = CpuMilliseconds();
    DecodeInto(pcm);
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

// A device buffer holding the tune, as the sound layer makes one for a caught sound.
platform::SoundBuffer* TuneBuffer(platform::DirectSound* device, const Tune& tune) {
    using namespace platform;
    WaveFormat format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    BufferDesc desc{kBufferDescSize,
                    DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME,
                    static_cast<std::uint32_t>(tune.pcm.size()),
                    0,
                    &format,
                    {}};
    SoundBuffer* buffer = nullptr;
    if (device->CreateSoundBuffer(&desc, &buffer, nullptr) != DS_OK) Fail("no sound buffer");
    void* region = nullptr;
    std::uint32_t bytes = 0;
    if (buffer->Lock(0, 0, &region, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER) != DS_OK ||
        bytes != tune.pcm.size()) {
        Fail("the sound buffer did not lock whole");
    }
    std::copy(tune.pcm.begin(), tune.pcm.end(), static_cast<std::uint8_t*>(region));
    if (buffer->Unlock(region, bytes, nullptr, 0) != DS_OK) Fail("the sound buffer did not unlock");
    return buffer;
}

// Milliseconds of processor time the mixer takes per second of output, with voiceCount
// looping voices over the tune: the first at the output's own rate, the rest resampled,
// with their own volume and pan.
double MixCost(int voiceCount, const Tune& tune) {
    using namespace platform;
    DirectSound* device = nullptr;
    if (DirectSoundCreate(nullptr, &device, nullptr) != DS_OK ||
        device->SetCooperativeLevel(ScreenWindow, DSSCL_PRIORITY) != DS_OK) {
        Fail("no device");
    }
    std::vector<SoundBuffer*> voices{TuneBuffer(device, tune)};
    for (int i = 1; i < voiceCount; ++i) {
        SoundBuffer* copy = nullptr;
        if (device->DuplicateSoundBuffer(voices[0], &copy) != DS_OK ||
            copy->SetFrequency(22050 + 1500 * static_cast<std::uint32_t>(i)) != DS_OK ||
            copy->SetVolume(-100 * i) != DS_OK || copy->SetPan(i % 2 ? -300 * i : 300 * i) != DS_OK) {
            Fail("a voice could not be set up");
        }
        voices.push_back(copy);
    }
    for (SoundBuffer* voice : voices) {
        if (voice->Play(0, 0, DSBPLAY_LOOPING) != DS_OK) Fail("a voice did not play");
    }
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
    StartRuntimeHeaps();
    UseOGGSoundDecoder();
    if (!InitSound()) Fail("InitSound failed");
    std::string path = WriteTuneFile();
    Tune tune = DecodeTuneOnce();
    std::vector<std::uint8_t> pcm(tune.pcm.size());
    std::vector<double> catches, decodes, oggdecs;
    for (int run = 0; run < kRuns; ++run) {
        catches.push_back(CatchTune());
        decodes.push_back(DecodeTune(pcm));
        if (!path.empty()) oggdecs.push_back(RunOggdec(path));
    }
    if (!path.empty()) unlink(path.c_str());
    if (pcm != tune.pcm) Fail("decoding the tune twice gave different samples");
    bool haveOggdec = !oggdecs.empty() && *std::min_element(oggdecs.begin(), oggdecs.end()) > 0;
    double catchMs = Median(catches), decodeMs = Median(decodes),
           oggdecMs = haveOggdec ? Median(oggdecs) : -1;
    std::printf("tune (%zu bytes, %d frames), median of %d:\n", MusicStreamSize, tune.frames, kRuns);
    std::printf("  CatchSound          %8.1f ms\n", catchMs);
    std::printf("  decode only         %8.1f ms\n", decodeMs);
    if (haveOggdec)
        std::printf("  oggdec to /dev/null %8.1f ms  (CatchSound / oggdec = %.3f)\n", oggdecMs,
                    catchMs / oggdecMs);
    else
        std::printf("  oggdec              not available\n");

    // Mixing in the same device the sound layer would use, so the sound layer steps aside.
    EndSound();
    double one = MixCost(1, tune), many = MixCost(32, tune);
    std::printf("mixing, per second of 44,100 Hz stereo output (%d s measured):\n", kMixSeconds);
    std::printf("   1 voice   %7.3f ms  (%.3f%% of a core)\n", one, one / 10.0);
    std::printf("  32 voices  %7.3f ms  (%.3f%% of a core)\n", many, many / 10.0);

    std::printf(
        "{\"tune_bytes\": %zu, \"catch_ms\": %.1f, \"decode_ms\": %.1f, \"oggdec_ms\": %.1f, "
        "\"catch_vs_oggdec\": %.3f, \"mix_1_voice_ms_per_s\": %.3f, \"mix_1_voice_core_percent\": %.3f, "
        "\"mix_32_voices_ms_per_s\": %.3f, \"mix_32_voices_core_percent\": %.3f}\n",
        MusicStreamSize, catchMs, decodeMs, oggdecMs, haveOggdec ? catchMs / oggdecMs : -1.0, one, one / 10.0,
        many, many / 10.0);
    EndRuntimeHeaps();
    return 0;
}
