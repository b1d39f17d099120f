// quorvelt-present-bench: what presenting the real demo costs on the display at hand (run it
// under Xvfb, e.g. xvfb-run -a -s "-screen 0 1920x1080x24"): the whole process's CPU share
// and each thread's while the demo runs at the display's rate, the present's own share, the
// time between presents, and the peak resident memory.
// Usage: quorvelt-present-bench [--seconds N] [--renderer]
//   --renderer  always present through SDL's renderer, even a software one (the old way)
#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "platform/display/scaler.h"
#include "platform/host/host.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_present.h"
#include "platform/window/key_state.h"

namespace {

using Clock = std::chrono::steady_clock;

struct ThreadTime {
    std::string name;
    long long ticks;  // user + system, in clock ticks
};
using ThreadTimes = std::map<int, ThreadTime>;

// utime and stime are fields 14 and 15 of /proc/.../stat; the name in parentheses may hold spaces.
bool ReadThread(int tid, ThreadTime* out) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", tid);
    std::FILE* file = std::fopen(path, "r");
    if (!file) return false;
    char line[1024] = {};
    bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    const char* open = std::strchr(line, '(');
    const char* close = std::strrchr(line, ')');
    if (!read || !open || !close) return false;
    out->name.assign(open + 1, close);
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) !=
        2) {
        return false;
    }
    out->ticks = static_cast<long long>(utime + stime);
    return true;
}

ThreadTimes ReadThreads() {
    ThreadTimes times;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return times;
    while (dirent* entry = readdir(tasks)) {
        int tid = std::atoi(entry->d_name);
        ThreadTime time;
        if (tid > 0 && ReadThread(tid, &time)) times[tid] = time;
    }
    closedir(tasks);
    return times;
}

long PeakResidentKilobytes() {
    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) return -1;
    char line[256];
    long kilobytes = -1;
    while (std::fgets(line, sizeof line, file)) {
        if (std::sscanf(line, "VmHWM: %ld kB", &kilobytes) == 1) break;
    }
    std::fclose(file);
    return kilobytes;
}

double ThreadMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// The present slot of the SDL host, timed.
platform::Host timedHost;
void (*realPresent)(const platform::Surface&) = nullptr;
bool measuring = false;
double presentCpuMs = 0;
std::vector<double> intervals;
Clock::time_point lastPresent;

void TimedPresent(const platform::Surface& frame) {
    double before = ThreadMilliseconds();
    realPresent(frame);
    Clock::time_point now = Clock::now();
    if (!measuring) {
        lastPresent = now;
        return;
    }
    presentCpuMs += ThreadMilliseconds() - before;
    intervals.push_back(std::chrono::duration<double, std::milli>(now - lastPresent).count());
    lastPresent = now;
}

class Meter : public DemoObserver {
  public:
    Meter(std::uint32_t warmUp, std::uint32_t passes) : warmUp_(warmUp), end_(warmUp + passes) {}

    void BeforePass(std::uint32_t pass) override {
        if (pass == warmUp_) {
            start_ = ReadThreads();
            startWall_ = Clock::now();
            measuring = true;
        }
        if (pass == end_) {
            measuring = false;
            end = ReadThreads();
            seconds = std::chrono::duration<double>(Clock::now() - startWall_).count();
            platform::ReportKey(platform::VK_ESCAPE, true);
        }
    }
    void AfterPass(std::uint32_t, const SceneState&, bool) override {}

    ThreadTimes Start() const { return start_; }
    ThreadTimes end;
    double seconds = 0;

  private:
    std::uint32_t warmUp_, end_;
    ThreadTimes start_;
    Clock::time_point startWall_;
};

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(fraction * double(values.size())))];
}

// A CPU share over the measured stretch, and what it comes to at 60 presents a second: on a
// busy machine the demo may present less often, and the share per present is what it costs.
struct Share {
    double measured;
    double at60Hz;
};

Share ShareOf(double cpuSeconds, double seconds, std::size_t presents) {
    return {cpuSeconds / seconds * 100.0,
            cpuSeconds / double(std::max<std::size_t>(1, presents)) * 60.0 * 100.0};
}

// Each thread's share of one core, and the whole process's.
Share ReportThreads(const ThreadTimes& start, const ThreadTimes& end, double seconds, std::size_t presents) {
    double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
    double total = 0;
    for (const auto& [tid, after] : end) {
        auto before = start.find(tid);
        long long used = after.ticks - (before != start.end() ? before->second.ticks : 0);
        Share share = ShareOf(double(used) / ticksPerSecond, seconds, presents);
        total += double(used) / ticksPerSecond;
        std::printf("  thread %-16s %5.1f %% (%5.1f %% at 60 Hz)\n", after.name.c_str(), share.measured,
                    share.at60Hz);
    }
    return ShareOf(total, seconds, presents);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    bool renderer = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--renderer") == 0) {
            renderer = true;
        } else {
            std::fprintf(stderr, "usage: quorvelt-present-bench [--seconds N] [--renderer]\n");
            return 2;
        }
    }
    if (seconds < 1) seconds = 1;
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // the same sound thread on any machine, unless asked otherwise
    platform::sdl::Install();
    platform::sdl::AlwaysUseRenderer(renderer);
    timedHost = platform::CurrentHost();
    realPresent = timedHost.present;
    timedHost.present = TimedPresent;
    platform::InstallHost(timedHost);

    constexpr std::uint32_t kWarmUp = 120;  // set-up and the first two seconds
    Meter meter(kWarmUp, static_cast<std::uint32_t>(seconds * 60));
    if (RunDemo(&meter) != 0 || meter.end.empty()) {
        std::fprintf(stderr, "quorvelt-present-bench: the demo did not run (no display?)\n");
        return 1;
    }
    std::printf("present-bench: %zu presents in %.1f s through the %s (scaler %s)\n", intervals.size(),
                meter.seconds, platform::sdl::PresenterKind(), platform::ScalerInstructionSet());
    Share process = ReportThreads(meter.Start(), meter.end, meter.seconds, intervals.size());
    Share present = ShareOf(presentCpuMs / 1000.0, meter.seconds, intervals.size());
    double peak = double(PeakResidentKilobytes()) / 1024.0;
    std::printf(
        "  process %.1f %% of a core (%.1f %% at 60 Hz); present %.1f %% (%.1f %% at 60 Hz, %.2f ms a "
        "frame)\n",
        process.measured, process.at60Hz, present.measured, present.at60Hz,
        presentCpuMs / double(std::max<std::size_t>(1, intervals.size())));
    std::printf("  interval median %.2f ms, p99 %.2f ms; peak RSS %.1f MB\n", Percentile(intervals, 0.5),
                Percentile(intervals, 0.99), peak);
    std::printf(
        "{\"process_cpu_percent\": %.1f, \"process_cpu_percent_at_60hz\": %.1f, \"present_cpu_percent\": "
        "%.1f, "
        "\"present_cpu_percent_at_60hz\": %.1f, \"interval_ms\": %.3f, \"peak_rss_mb\": %.1f}\n",
        process.measured, process.at60Hz, present.measured, present.at60Hz, Percentile(intervals, 0.5), peak);
    return 0;
}
