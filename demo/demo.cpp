#include "demo/demo.h"

#include <cstdio>

#include "demo/interval_ticker.h"
#include "demo/stage_choreography.h"
#include "platform/error.h"
#include "platform/kernel.h"
#include "platform/key_state.h"
#include "runtime/array.h"
#include "runtime/heaps.h"
#include "runtime/memory.h"
#include "runtime/node_list.h"
#include "runtime/strings.h"
#include "runtime/timing.h"

namespace {

SceneState scene;

constexpr std::int32_t kTickInterval = 50;  // ms between physics steps

std::int32_t TickCallback(std::int32_t parameter) {
    if (parameter == 1) scene.tickFlag = 1;
    return 0;
}

void StartRuntime() {
    scene.instance = platform::GetModuleHandle();
    scene.mainHeap = MainHeap = HeapCreate(true, 4096);
    InitStrings();
    InitNodeLists();
    InitMemory();
}

// Each back end is tested in turn; the first failure ends the program with its message.
struct BackEndCheck {
    bool (*start)();
    const char* message;
};

constexpr BackEndCheck kBackEndChecks[] = {
    {nullptr, nullptr},  // sentinel; the checks join in start-up order as their layers land
};

const char* StartBackEnds() {
    for (const BackEndCheck& check : kBackEndChecks) {
        if (check.start && !check.start()) return check.message;
    }
    return nullptr;
}

void ReportStartFailure(const char* message) {
    // The box waits for the user; stderr keeps the reason where no one watches a screen.
    const char* reason = platform::LastError();
    if (*reason) std::fprintf(stderr, "quorvelt: %s (%s)\n", message, reason);
    else std::fprintf(stderr, "quorvelt: %s\n", message);
    platform::MessageBox(nullptr, message, "Error", platform::MB_ICONERROR);
}

void SetUpScene() {
    scene.ticker = NewIntervalTicker();
    if (scene.ticker) scene.ticker->methods->Setup(scene.ticker, kTickInterval, 1, TickCallback);
    ResetStagePicture(scene);
}

// One frame; returns false when Escape ends the loop.
bool RunPass(bool& stepped) {
    if (platform::GetAsyncKeyState(platform::VK_ESCAPE) & 1) return false;
    if (scene.ticker) scene.ticker->methods->Update(scene.ticker);
    stepped = scene.tickFlag != 0;
    if (stepped) StepStagePicture(scene);
    Delay(1);
    return true;
}

void RunFrameLoop(DemoObserver* observer) {
    for (std::uint32_t pass = 0;; ++pass) {
        if (observer) observer->BeforePass(pass);
        bool stepped = false;
        if (!RunPass(stepped)) return;
        if (observer) observer->AfterPass(pass, scene, stepped);
    }
}

// Each step does nothing for a layer that never started, so failed start-ups share it.
void Shutdown() {
    HeapDestroy(scene.mainHeap);
    MainHeap = nullptr;
}

}  // namespace

int RunDemo(DemoObserver* observer) {
    scene = SceneState{};
    platform::ClearError();
    StartRuntime();
    CreateList(&scene.burstParticles, 24, nullptr, 7);
    FreeArray(scene.pictures);
    AllocateArray(4, &scene.pictures);
    if (const char* failure = StartBackEnds()) {
        ReportStartFailure(failure);
        Shutdown();
        return 1;
    }
    FreeArray(scene.emitters);
    AllocateArray(24, &scene.emitters);
    SetUpScene();
    RunFrameLoop(observer);
    Shutdown();
    return 0;
}
