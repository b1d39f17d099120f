/*
 * Extends Recorder with timing for each pass and, in record mode, PNG frames in kFolder.
 * BeforePass and AfterPass bracket each pass with WorkMilliseconds. passMs_ collects the
 * durations, written_ the passes whose frames were written, and failed_ whether any PNG write
 * failed. Report sums these up as one JSON object.
 */
#include "tools/web/web_recorder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/headless/headless_host.h"
#include "platform/web/web_calls.h"
#include "platform/web/web_host.h"
#include "tools/png_writer.h"
#include "video/screen.h"

namespace {

// The page's clock less the host's waits: only the demo's own work.
double WorkMilliseconds() { return quorvelt_web_now() - platform::web::WaitedMilliseconds(); }

}  // namespace

WebRecorder::WebRecorder(const WebOptions& options) : Recorder(options.record), web_(options) {}

bool WebRecorder::OpenFolder() {
    // An existing folder is accepted and reused.
    if (mkdir(kFolder, 0755) == 0 || errno == EEXIST) return true;
    std::fprintf(stderr, "quorvelt-web: cannot make %s\n", kFolder);
    return false;
}

void WebRecorder::BeforePass(std::uint32_t pass) {
    Recorder::BeforePass(pass);
    passStart_ = WorkMilliseconds();
}

void WebRecorder::AfterPass(std::uint32_t pass, const SceneState& scene, bool stepped) {
    // The duration is taken before Recorder::AfterPass and the PNG write, so neither counts in the
    // pass's time.
    passMs_.push_back(WorkMilliseconds() - passStart_);
    Recorder::AfterPass(pass, scene, stepped);
    // Bench mode writes no frames.
    if (web_.mode != WebMode::kRecord || !ScreenBackBuffer || !KeepsFrame(web_, pass)) return;
    // Frame k is the back buffer as pass k left it, as the native recorder writes it.
    platform::headless::Frame frame = platform::headless::FrameOf(*ScreenBackBuffer);
    char name[48];
    // Pass 7 gives frame-00007.png.
    std::snprintf(name, sizeof name, "%s/frame-%05u.png", kFolder, pass);
    if (WritePng(name, frame.pixels.data(), frame.width, frame.height))
        written_.push_back(pass);
    else
        failed_ = true;
}

std::string WebRecorder::Report(int status) const {
    std::vector<double> sorted = passMs_;
    std::sort(sorted.begin(), sorted.end());
    // at clamps its index and gives 0 when no pass ran. For an even count the median takes the
    // upper middle: with 4 passes, index 2. With 200 passes, p99 is index 198, the second-worst.
    auto at = [&](std::size_t k) { return sorted.empty() ? 0.0 : sorted[std::min(k, sorted.size() - 1)]; };
    char numbers[256];
    // drawMeanMs divides the total drawing time by the number of passes.
    std::snprintf(numbers, sizeof numbers,
                  "{\"status\":%d,\"passes\":%zu,\"medianMs\":%.3f,\"p99Ms\":%.3f,\"worstMs\":%.3f,"
                  "\"drawMeanMs\":%.3f,\"failed\":%s,\"frames\":[",
                  status, passMs_.size(), at(sorted.size() / 2), at(sorted.size() * 99 / 100),
                  sorted.empty() ? 0.0 : sorted.back(),
                  passMs_.empty() ? 0.0 : platform::web::DrawnMilliseconds() / double(passMs_.size()),
                  failed_ ? "true" : "false");
    std::string json = numbers;
    for (std::size_t i = 0; i < written_.size(); ++i) json += (i ? "," : "") + std::to_string(written_[i]);
    return json + "]}";
}
