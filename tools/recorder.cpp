/*
 * Recorder drives one recorded demo run. Open creates or checks each asked-for output before the
 * first pass. BeforePass sets the virtual clock for pass n and presses Escape when the run must
 * end. AfterPass writes the pass's trace line, PNG, video frame and sound. Close finishes them.
 * failed_ is the shared state: any lost output sets it, which makes the next BeforePass press
 * Escape and makes Close report failure. The video is opened lazily on the first piped frame and
 * closed with the captured sound at the end.
 */
#include "tools/recorder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_host.h"
#include "platform/window/key_state.h"
#include "runtime/cursor_list.h"
#include "tools/png_writer.h"
#include "tools/wav_writer.h"
#include "video/screen.h"

// On a terminal, progress lines end in a carriage return so each report overwrites the last.
// Otherwise they end in a newline, so a log keeps every report.
Recorder::Recorder(const RecordOptions& options) : options_(options), progressEnd_(isatty(2) ? '\r' : '\n') {}

Recorder::~Recorder() {
    if (trace_) std::fclose(trace_);
    if (wav_) std::fclose(wav_);
}

namespace {

bool CannotWrite(const std::string& path) {
    std::fprintf(stderr, "quorvelt-record: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

}  // namespace

// The steps run in order and && stops at the first failure. CheckVideo must follow OpenWav because
// it reads wav_ to decide wantsSound_.
bool Recorder::Open() { return OpenTrace() && OpenWav() && CheckVideo() && MakeFrameFolder(); }

bool Recorder::OpenTrace() {
    if (options_.trace.empty()) return true;
    trace_ = std::fopen(options_.trace.c_str(), "w");
    return trace_ || CannotWrite(options_.trace);
}

bool Recorder::OpenWav() {
    if (options_.wav.empty()) return true;
    wav_ = std::fopen(options_.wav.c_str(), "wb");
    return wav_ || CannotWrite(options_.wav);
}

// The MP4 is made at the end, but a path that can't be written is refused now.
bool Recorder::CheckVideo() {
    wantsVideo_ = !options_.mp4.empty();
    if (wantsVideo_ && !VideoPipe::FfmpegInstalled()) {
        std::fprintf(stderr, "quorvelt-record: ffmpeg is not installed, so no MP4 is written (%s)\n",
                     options_.mp4.c_str());
        wantsVideo_ = false;
    }
    // Sound is rendered when an MP4 is made as well as for the WAV, since FinishVideo hands the
    // captured sound to the video.
    wantsSound_ = wantsVideo_ || wav_ != nullptr;
    if (!wantsVideo_) return true;
    std::FILE* probe = std::fopen(options_.mp4.c_str(), "wb");
    if (!probe) return CannotWrite(options_.mp4);
    std::fclose(probe);
    return true;
}

bool Recorder::MakeFrameFolder() {
    if (options_.out.empty()) return true;
    std::error_code error;
    std::filesystem::create_directories(options_.out, error);
    if (!error) return true;
    std::fprintf(stderr, "quorvelt-record: cannot make %s: %s\n", options_.out.c_str(),
                 error.message().c_str());
    return false;
}

bool Recorder::Close() {
    // Ends the carriage-return progress line so the next message starts on a fresh line.
    if (isatty(2) && passes_) std::fputc('\n', stderr);
    if (trace_ && std::fclose(trace_) != 0) failed_ = true;
    trace_ = nullptr;
    const std::vector<std::int16_t>& sound = platform::headless::CapturedAudio();
    if (wav_ && !WriteWav(wav_, sound)) {
        std::fprintf(stderr, "quorvelt-record: cannot write %s\n", options_.wav.c_str());
        failed_ = true;
    }
    wav_ = nullptr;
    if (wantsVideo_) FinishVideo(sound);
    return !failed_;
}

void Recorder::FinishVideo(const std::vector<std::int16_t>& sound) {
    // With no passes the pipe was never opened, so nothing is reported and only the probe file
    // made by CheckVideo is removed.
    if (passes_ && video_.Close(sound)) return;
    if (passes_) {
        std::fprintf(stderr, "quorvelt-record: %s; no MP4 in %s\n", video_.Failure().c_str(),
                     options_.mp4.c_str());
        failed_ = true;
    }
    unlink(options_.mp4.c_str());  // neither the empty file from Open nor a half-made clip stays
}

void Recorder::BeforePass(std::uint32_t pass) {
    // With fps 60, pass 3 sets the clock 3 * 1000 / 60 = 50 ms after clockStart, and pass 1 sets
    // it 16 ms after. The 64-bit product keeps pass * 1000 from overflowing.
    std::uint64_t offset = std::uint64_t{pass} * 1000 / options_.fps;
    platform::headless::SetClock(static_cast<std::uint32_t>(options_.clockStart + offset));
    // The run ends exactly as Escape ends the demo: at the asked pass, after the last frame,
    // or as soon as an output was lost.
    if (pass == options_.escapeAt || pass == options_.frames || failed_) {
        platform::headless::PressKey(platform::VK_ESCAPE);
    }
}

void Recorder::AfterPass(std::uint32_t pass, const SceneState& scene, bool stepped) {
    if (trace_) WriteTrace(pass, scene, stepped);
    // With every 3, PNGs are written for passes 0, 3, 6 and so on.
    bool writesPng = !options_.out.empty() && pass % options_.every == 0;
    if (ScreenBackBuffer && (writesPng || wantsVideo_)) {
        // Frame k is the back buffer as pass k left it: the picture the next flip presents.
        platform::headless::Frame frame = platform::headless::FrameOf(*ScreenBackBuffer);
        if (writesPng) WriteFrame(pass, frame);
        if (wantsVideo_) PipeFrame(frame);
    }
    if (wantsSound_) RenderSound(pass);
    // passes_ is updated only after the outputs, so PipeFrame still sees 0 during pass 0 and opens
    // the video then.
    passes_ = pass + 1;
    Progress();
}

void Recorder::WriteTrace(std::uint32_t pass, const SceneState& scene, bool stepped) {
    std::fprintf(trace_,
                 "{\"pass\":%u,\"clock\":%u,\"tick\":%d,\"picture\":%d,\"x\":%d,\"y\":%d,\"size\":%d,"
                 "\"angle\":%d,\"burst\":%d}\n",
                 pass, platform::headless::Clock(), stepped ? 1 : 0, scene.pictureIndex, scene.pictureX,
                 scene.pictureY, scene.pictureSize, scene.pictureAngle, ListSize(&scene.burstParticles));
}

void Recorder::WriteFrame(std::uint32_t pass, const platform::headless::Frame& frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05u.png", pass);
    std::string path = (std::filesystem::path(options_.out) / name).string();
    if (!WritePng(path, frame.pixels.data(), frame.width, frame.height)) {
        if (!failed_) std::fprintf(stderr, "quorvelt-record: cannot write %s\n", path.c_str());
        failed_ = true;
    }
}

// The sound of pass n spans from n/fps to (n+1)/fps seconds, in whole sample frames.
void Recorder::RenderSound(std::uint32_t pass) {
    // Each end is rounded to the nearest sample frame from the exact time, and only the difference
    // is rendered, so rounding never drifts. With a rate of 1000 and fps 3, pass 0 ends at (2000 +
    // 3) / 6 = 333 and pass 1 at 4003 / 6 = 667, so 333 and then 334 frames are rendered.
    std::uint64_t end =
        ((std::uint64_t{pass} + 1) * platform::kOutputRate * 2 + options_.fps) / (2 * options_.fps);
    platform::headless::RenderAudio(static_cast<std::uint32_t>(end - soundFrames_));
    soundFrames_ = end;
}

void Recorder::PipeFrame(const platform::headless::Frame& frame) {
    // Open is tried only on the first frame. After any failure the clip is removed and wantsVideo_
    // is cleared, so no later pass pipes a frame and Close skips FinishVideo.
    if ((passes_ == 0 && !video_.Open(options_.mp4, frame.width, frame.height, options_.fps)) ||
        !video_.Write(frame.pixels)) {
        video_.Abandon();
        std::fprintf(stderr, "quorvelt-record: %s; no MP4 in %s\n", video_.Failure().c_str(),
                     options_.mp4.c_str());
        unlink(options_.mp4.c_str());
        wantsVideo_ = false;
        failed_ = true;
    }
}

void Recorder::Progress() {
    // Reports every 100 passes and once more at the last asked pass.
    if (passes_ % 100 == 0 || passes_ == options_.frames) {
        std::fprintf(stderr, "quorvelt-record: %u/%u passes%c", passes_, options_.frames, progressEnd_);
    }
}
