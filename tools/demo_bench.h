#pragma once
// The real demo on the headless host: CPU time per frame and per phase.
#include <cstdint>

struct DemoBenchResult {
    double medianMs;
    double p99Ms;
    double worstMs;
    double worstWarmMs;  // the worst after the first second, once every texture's spans are built
    double share3D;      // of all frame time, the part between Start3D and Stop3D
    double emittersMs;   // set-up of the 24 emitters' textures
    double bandMs;       // set-up of the band's gradients
    std::uint32_t passes;
};

// Runs the demo's own start-up, loop and shutdown for passes frames at 60 per second.
bool RunDemoBench(std::uint32_t passes, DemoBenchResult& result);
