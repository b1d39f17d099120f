#include "tools/demo_bench.h"

#include <time.h>

#include <algorithm>
#include <vector>

#include "demo/demo.h"
#include "platform/headless/headless_host.h"
#include "platform/window/key_state.h"

namespace {

double ThreadMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

constexpr std::size_t kWarmUp = 60;

class Timer : public DemoObserver {
public:
    explicit Timer(std::uint32_t passes) : passes_(passes) { frames_.reserve(passes); }

    void BeforePass(std::uint32_t pass) override {
        platform::headless::SetClock(1000000 + static_cast<std::uint32_t>(std::uint64_t{pass} * 1000 / 60));
        if (pass == passes_) platform::headless::PressKey(platform::VK_ESCAPE);
        passStart_ = ThreadMilliseconds();
    }
    void AfterPass(std::uint32_t, const SceneState&, bool) override {
        frames_.push_back(ThreadMilliseconds() - passStart_);
    }
    void PhaseBegan(DemoPhase) override { phaseStart_ = ThreadMilliseconds(); }
    void PhaseEnded(DemoPhase phase) override {
        double elapsed = ThreadMilliseconds() - phaseStart_;
        if (phase == DemoPhase::kScene3D) scene3D_ += elapsed;
        if (phase == DemoPhase::kSetUpEmitters) emitters_ = elapsed;
        if (phase == DemoPhase::kSetUpBand) band_ = elapsed;
    }

    bool Fill(DemoBenchResult& result) const {
        if (frames_.empty()) return false;
        std::vector<double> sorted = frames_;
        std::sort(sorted.begin(), sorted.end());
        double total = 0;
        for (double f : frames_) total += f;
        double warm = frames_.size() > kWarmUp ? *std::max_element(frames_.begin() + kWarmUp, frames_.end()) : 0;
        result = {sorted[sorted.size() / 2], sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)],
                  sorted.back(), warm, scene3D_ / total, emitters_, band_, std::uint32_t(frames_.size())};
        return true;
    }

private:
    std::uint32_t passes_;
    std::vector<double> frames_;
    double passStart_ = 0, phaseStart_ = 0, scene3D_ = 0, emitters_ = 0, band_ = 0;
};

}  // namespace

bool RunDemoBench(std::uint32_t passes, DemoBenchResult& result) {
    platform::headless::Install();
    platform::headless::KeepFrames(0);
    platform::headless::SetClock(1000000);
    Timer timer(passes);
    if (RunDemo(&timer) != 0) return false;
    return timer.Fill(result);
}
