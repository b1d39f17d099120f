#pragma once
// The real demo on the headless host: CPU time per frame and per phase. Its loop is
// deterministic, so the same passes can be timed several times and each pass's fastest time
// kept: what is left is the demo's own cost, without the noise of a shared machine.
#include <cstdint>
#include <vector>

// One run: the thread's processor time of every pass and of the phases.
struct DemoRun {
    std::vector<double> passMs;
    double scene3DMs = 0;   // all passes' time between Start3D and Stop3D
    double emittersMs = 0;  // set-up of the 24 emitters' textures
    double bandMs = 0;      // set-up of the band's gradients
};

// Runs the demo's own start-up, loop and shutdown for passes frames at 60 per second.
bool RunDemoBench(std::uint32_t passes, DemoRun& run);

// Several runs of the same passes, each pass taken at its fastest.
struct DemoBenchResult {
    double medianMs;
    double p99Ms;
    double worstMs;
    std::uint32_t worstPass;
    double worstWarmMs;  // the worst after the first second, once every texture's spans are built
    double share3D;      // of all frame time, the part between Start3D and Stop3D (median of the runs)
    double emittersMs;   // fastest of the runs
    double bandMs;
    std::uint32_t passes;
    std::uint32_t runs;
};

// False when the runs are empty or of different lengths.
bool SummariseDemoRuns(const std::vector<DemoRun>& runs, DemoBenchResult& result);
