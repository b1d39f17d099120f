/*
 * Times the demo on the headless host by handing RunDemo a Timer observer. Before each pass the
 * Timer steps the host clock by one frame at 60 per second, and after it records the pass's thread
 * CPU milliseconds into a DemoRun; phase callbacks add to or set that run's phase totals.
 * RunDemoBench installs and resets the host before the demo starts. SummariseDemoRuns takes
 * several equal-length runs and keeps each pass's fastest time. It reduces those to a median, a
 * 99th percentile, the worst and a warm worst, with the per-run 3D shares and phase times reduced
 * alongside.
 */
#include "tools/demo_bench.h"

#include <time.h>

#include <algorithm>

#include "demo/demo.h"
#include "platform/headless/headless_host.h"
#include "platform/window/key_state.h"

namespace {

// Counts only the calling thread's processor time, so waiting and other threads' work are left
// out; e.g. 2 s and 500,000 ns give 2000.5 ms.
double ThreadMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Passes left out of worstWarmMs: at 60 passes per second, the first second.
constexpr std::size_t kWarmUp = 60;

class Timer : public DemoObserver {
  public:
    Timer(std::uint32_t passes, DemoRun& run) : passes_(passes), run_(run) { run_.passMs.reserve(passes); }

    void BeforePass(std::uint32_t pass) override {
        // The 64-bit product keeps pass * 1000 from overflowing 32 bits; the clock gains 1000
        // every 60 passes, e.g. pass 3 sets 1000050 and pass 60 sets 1001000.
        platform::headless::SetClock(1000000 + static_cast<std::uint32_t>(std::uint64_t{pass} * 1000 / 60));
        // Pressing Escape at pass number passes_ is how the run is ended at the requested pass
        // count.
        if (pass == passes_) platform::headless::PressKey(platform::VK_ESCAPE);
        passStart_ = ThreadMilliseconds();
    }
    void AfterPass(std::uint32_t, const SceneState&, bool) override {
        run_.passMs.push_back(ThreadMilliseconds() - passStart_);
    }
    void PhaseBegan(DemoPhase) override { phaseStart_ = ThreadMilliseconds(); }
    void PhaseEnded(DemoPhase phase) override {
        double elapsed = ThreadMilliseconds() - phaseStart_;
        // The 3D phase recurs every pass and is summed; the two set-up phases are assigned, so a
        // repeat keeps only the last.
        if (phase == DemoPhase::kScene3D) run_.scene3DMs += elapsed;
        if (phase == DemoPhase::kSetUpEmitters) run_.emittersMs = elapsed;
        if (phase == DemoPhase::kSetUpBand) run_.bandMs = elapsed;
    }

  private:
    std::uint32_t passes_;
    DemoRun& run_;
    double passStart_ = 0, phaseStart_ = 0;
};

// Takes its argument by copy so the caller's order is untouched; gives the upper middle for even
// sizes, e.g. {3, 1, 2, 4} gives 3. The vector must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Total(const std::vector<double>& values) {
    double total = 0;
    for (double v : values) total += v;
    return total;
}

}  // namespace

// Starts the clock at the value BeforePass gives pass 0 and clears run so nothing from an earlier
// call survives; success needs RunDemo to return 0 and at least one timed pass.
bool RunDemoBench(std::uint32_t passes, DemoRun& run) {
    platform::headless::Install();
    platform::headless::KeepFrames(0);
    platform::headless::SetClock(1000000);
    run = DemoRun{};
    Timer timer(passes, run);
    return RunDemo(&timer) == 0 && !run.passMs.empty();
}

bool SummariseDemoRuns(const std::vector<DemoRun>& runs, DemoBenchResult& result) {
    // Every run must match the first run's pass count, since passes are compared by index across
    // runs.
    if (runs.empty() || runs[0].passMs.empty()) return false;
    const std::size_t passes = runs[0].passMs.size();
    std::vector<double> fastest = runs[0].passMs, shares;
    double emitters = runs[0].emittersMs, band = runs[0].bandMs;
    for (const DemoRun& run : runs) {
        if (run.passMs.size() != passes) return false;
        for (std::size_t p = 0; p < passes; ++p) fastest[p] = std::min(fastest[p], run.passMs[p]);
        // Each run's share is its 3D time over its own frame total, so the median taken later is
        // over runs, not passes.
        shares.push_back(run.scene3DMs / Total(run.passMs));
        emitters = std::min(emitters, run.emittersMs);
        band = std::min(band, run.bandMs);
    }
    const auto worst = std::max_element(fastest.begin(), fastest.end());
    // Maximum from index kWarmUp on; with 60 or fewer passes there is no warm part and 0 is
    // reported.
    const double warm = passes > kWarmUp ? *std::max_element(fastest.begin() + kWarmUp, fastest.end()) : 0;
    std::vector<double> sorted = fastest;
    std::sort(sorted.begin(), sorted.end());
    // The median is sorted[passes / 2] and the 99th percentile sorted[passes * 99 / 100], capped
    // at the last; e.g. 600 passes give 300 and 594, one pass gives 0 for both. worstPass is the
    // first index holding the worst, since max_element returns the first of equals.
    result = {sorted[passes / 2],
              sorted[std::min(passes - 1, passes * 99 / 100)],
              *worst,
              std::uint32_t(worst - fastest.begin()),
              warm,
              Median(shares),
              emitters,
              band,
              std::uint32_t(passes),
              std::uint32_t(runs.size())};
    return true;
}
