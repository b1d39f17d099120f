// quorvelt-record: runs the demo's own start-up, loop and shutdown on the headless host,
// with a virtual clock, and writes what happened.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "demo/demo.h"
#include "platform/headless_host.h"
#include "platform/key_state.h"
#include "runtime/list.h"

namespace {

struct Options {
    std::uint32_t frames = 0;
    std::uint32_t fps = 60;
    std::uint32_t clockStart = 1000000;
    std::int64_t escapeAt = -1;
    std::string trace;
};

const char kUsage[] =
    "usage: quorvelt-record --frames N [--fps F] [--clock-start MS] [--escape-at K] --trace FILE\n";

bool ParseNumber(const char* text, std::uint64_t limit, std::uint64_t& value) {
    errno = 0;
    char* end = nullptr;
    unsigned long long parsed = std::strtoull(text, &end, 10);
    if (errno || end == text || *end || text[0] == '-' || parsed > limit) return false;
    value = parsed;
    return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        std::uint64_t number = 0;
        if (name == "--trace") options.trace = value;
        else if (!ParseNumber(value, UINT32_MAX, number)) return false;
        else if (name == "--frames") options.frames = static_cast<std::uint32_t>(number);
        else if (name == "--fps" && number > 0) options.fps = static_cast<std::uint32_t>(number);
        else if (name == "--clock-start") options.clockStart = static_cast<std::uint32_t>(number);
        else if (name == "--escape-at") options.escapeAt = static_cast<std::int64_t>(number);
        else return false;
    }
    return options.frames > 0 && !options.trace.empty();
}

class Recorder : public DemoObserver {
public:
    Recorder(const Options& options, std::FILE* trace)
        : options_(options), trace_(trace), progressEnd_(isatty(2) ? '\r' : '\n') {}

    void BeforePass(std::uint32_t pass) override {
        std::uint64_t offset = std::uint64_t{pass} * 1000 / options_.fps;
        platform::headless::SetClock(static_cast<std::uint32_t>(options_.clockStart + offset));
        // The run ends exactly as Escape ends the demo: at the asked pass, or after the last frame.
        if (pass == options_.escapeAt || pass == options_.frames) platform::headless::PressKey(platform::VK_ESCAPE);
    }

    void AfterPass(std::uint32_t pass, const SceneState& scene, bool stepped) override {
        std::fprintf(trace_,
                     "{\"pass\":%u,\"clock\":%u,\"tick\":%d,\"picture\":%d,\"x\":%d,\"y\":%d,\"size\":%d,"
                     "\"angle\":%d,\"burst\":%d}\n",
                     pass, platform::headless::Clock(), stepped ? 1 : 0, scene.pictureIndex, scene.pictureX,
                     scene.pictureY, scene.pictureSize, scene.pictureAngle, ListSize(&scene.burstParticles));
        passes_ = pass + 1;
        if (passes_ % 100 == 0 || passes_ == options_.frames) {
            std::fprintf(stderr, "quorvelt-record: %u/%u passes%c", passes_, options_.frames, progressEnd_);
        }
    }

    std::uint32_t Passes() const { return passes_; }

private:
    const Options& options_;
    std::FILE* trace_;
    std::uint32_t passes_ = 0;
    char progressEnd_;  // a terminal keeps one progress line; a log gets one line each
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::FILE* trace = std::fopen(options.trace.c_str(), "w");
    if (!trace) {
        std::fprintf(stderr, "quorvelt-record: cannot write %s: %s\n", options.trace.c_str(), std::strerror(errno));
        return 1;
    }
    platform::headless::Install();
    platform::headless::SetClock(options.clockStart);
    Recorder recorder(options, trace);
    int status = RunDemo(&recorder);
    bool written = std::fclose(trace) == 0;
    if (isatty(2) && recorder.Passes()) std::fputc('\n', stderr);
    std::fprintf(stderr, "quorvelt-record: %u passes recorded, demo exit status %d\n", recorder.Passes(), status);
    if (!written) return 1;
    return status;
}
