#pragma once
// The demo's whole life on whichever host is installed: start-up, scene set-up, the frame
// loop until Escape, and shutdown. The demo's entry point and the recorder both run it.
#include <cstdint>

#include "demo/scene_state.h"

// Stretches of work an observer may time.
enum class DemoPhase { kSetUpEmitters, kSetUpBand, kScene3D };

class DemoObserver {
  public:
    virtual ~DemoObserver() = default;
    virtual void PhaseBegan(DemoPhase) {}
    virtual void PhaseEnded(DemoPhase) {}
    // Before a pass's Escape test.
    virtual void BeforePass(std::uint32_t pass) = 0;
    // After a pass drew its frame into the back buffer; stepped: the physics step ran.
    virtual void AfterPass(std::uint32_t pass, const SceneState& scene, bool stepped) = 0;
};

// Returns the process exit status: 0 after Escape, 1 when a back end could not start.
int RunDemo(DemoObserver* observer);
