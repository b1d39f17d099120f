/*
 * Runs the demo from start to end. RunDemo starts the runtime and registers the codecs, checks
 * each back end in a fixed order and builds the scene from the embedded assets. It then loops over
 * frames until Escape and shuts every layer down. All objects live in the file-level scene, which
 * is also handed to the stage functions and the observer. The observer, when given, hears when
 * set-up and 3D phases begin and end and is called around each pass.
 */
#include "demo/demo.h"

#include <cstdio>

#include "assets/assets.h"
#include "audio/ogg_decoder.h"
#include "audio/sound.h"
#include "demo/colour_band.h"
#include "demo/flame_emitter.h"
#include "demo/glow_texture.h"
#include "demo/interval_ticker.h"
#include "demo/particle_burst.h"
#include "demo/picture.h"
#include "demo/stage_choreography.h"
#include "platform/core/error.h"
#include "platform/window/key_state.h"
#include "platform/window/process.h"
#include "runtime/array.h"
#include "runtime/keyboard.h"
#include "runtime/random.h"
#include "runtime/runtime_heaps.h"
#include "runtime/timing.h"
#include "video/drawing.h"
#include "video/image.h"
#include "video/image_decoder.h"
#include "video/jpeg_encoder.h"
#include "video/png_decoder.h"
#include "video/screen.h"
#include "video/sprite3d.h"

namespace {

// Reset to a fresh SceneState at the start of every RunDemo, so a second run starts empty.
SceneState scene;
DemoObserver* watcher = nullptr;

void Began(DemoPhase phase) {
    if (watcher) watcher->PhaseBegan(phase);
}

void Ended(DemoPhase phase) {
    if (watcher) watcher->PhaseEnded(phase);
}

constexpr std::int32_t kTickInterval = 50;  // ms between physics steps
constexpr std::int32_t kEmitters = 24;
constexpr Colour kKeyColour = 0xFF00FF;  // magenta is transparent in the logo and background
constexpr std::int32_t kStageAlpha = 250;
constexpr std::int32_t kLastPictureSlot = 4;  // array upper bound: slots 0..4, the stage pictures use 0..2

// The colour band along the bottom edge: an orange-red and a yellow bar, 30 pixels high, that
// move a step every 10 ms, and a dark-red cover bar (colours are red + 256 green + 65536 blue).
constexpr Colour kBandFrom = 0x0C4FFD;
constexpr Colour kBandTo = 0x0FE1FA;
constexpr std::int32_t kBandDelay = 10;
constexpr std::int32_t kBandX = 0;
constexpr std::int32_t kBandY = 570;
constexpr std::int32_t kBandWidth = 800;
constexpr std::int32_t kBandHeight = 30;
constexpr Colour kBandCover = 0x020032;

// Only parameter 1 sets the flag, matching the 1 given to the ticker's Setup. Draw3DPhase reads
// the flag to decide whether this frame steps the physics.
std::int32_t TickCallback(std::int32_t parameter) {
    if (parameter == 1) scene.tickFlag = 1;
    return 0;
}

// The codecs are registered here, before SetUpScene catches any asset. Without the Ogg plug-in,
// CatchSound would find no decoder for the music and fail.
void StartRuntime() {
    scene.instance = platform::GetModuleHandle();
    StartRuntimeHeaps();
    scene.mainHeap = MainHeap;
    InitDrawing();
    ResetImageDecoders();
    InitImages();
    UseJPEGImageEncoder();
    UsePNGImageDecoder();
    UseOGGSoundDecoder();
}

// Each back end is tested in turn; the first failure ends the program with its message.
struct BackEndCheck {
    bool (*start)();
    const char* message;
};

bool StartDisplay() { return InitSprite() != nullptr; }
bool StartSound() { return InitSound() != nullptr; }
bool Start3DSprites() { return InitSprite3D() != 0; }
bool OpenDemoScreen() { return OpenScreen(800, 600, 32, "Quorvelt") != 0; }

// Checked in this order, and the first failing entry's message is the one reported. The screen is
// opened last, after the display, 3D and sound layers.
constexpr BackEndCheck kBackEndChecks[] = {
    {StartDisplay, "DirectX 7 or later can't be initialized correctly"},
    {Start3DSprites, "Direct3D can't be initialized correctly"},
    {StartSound, "DirectSound can't be initialized correctly"},
    {OpenDemoScreen, "Can't create screenbuffer"},
};

const char* StartBackEnds() {
    for (const BackEndCheck& check : kBackEndChecks) {
        if (!check.start()) return check.message;
    }
    return nullptr;
}

// LastError was cleared at the start of RunDemo, so any reason shown comes from this run. An empty
// reason prints the message alone.
void ReportStartFailure(const char* message) {
    // The box waits for the user; stderr keeps the reason where no one watches a screen.
    const char* reason = platform::LastError();
    if (*reason)
        std::fprintf(stderr, "quorvelt: %s (%s)\n", message, reason);
    else
        std::fprintf(stderr, "quorvelt: %s\n", message);
    platform::MessageBox(nullptr, message, "Error", platform::MB_ICONERROR);
}

// Each emitter sits 35 pixels to the right of the last, starting 60 left of emitterX, so 24
// emitters span 23 x 35 = 805 pixels. emitterX advances even when an emitter could not be made, so
// the spacing holds.
void SetUpEmitters() {
    for (std::int32_t i = 0; i < kEmitters; ++i) {
        FlameEmitter* emitter = NewFlameEmitter();
        if (scene.emitters) scene.emitters[i] = emitter;
        if (emitter) emitter->methods->Setup(emitter, scene.emitterX - 60, 550 + Random(10), 100, 80);
        scene.emitterX += 35;
    }
}

Picture* CatchPicture(const unsigned char* data, std::size_t length, std::int32_t flags) {
    Picture* picture = NewPicture();
    if (picture) picture->methods->Catch(picture, data, length, flags);
    return picture;
}

// The logo and background are 2D pictures keyed on magenta. The three stage pictures are caught as
// textures and made 3D, filling slots 0..2.
void SetUpPictures() {
    scene.logo = CatchPicture(LogoImage, LogoImageSize, 0);
    if (scene.logo) scene.logo->methods->SetColorKey(scene.logo, kKeyColour);
    scene.background = CatchPicture(BackgroundImage, BackgroundImageSize, 0);
    if (scene.background) scene.background->methods->SetColorKey(scene.background, kKeyColour);
    const unsigned char* stages[3] = {StagePicture1, StagePicture2, StagePicture3};
    const std::size_t sizes[3] = {StagePicture1Size, StagePicture2Size, StagePicture3Size};
    for (int k = 0; k < 3; ++k) {
        Picture* picture = CatchPicture(stages[k], sizes[k], kSpriteTexture);
        if (picture) picture->methods->Make3D(picture);
        if (scene.pictures) scene.pictures[k] = picture;
    }
}

void SetUpScene() {
    Began(DemoPhase::kSetUpEmitters);
    SetUpEmitters();
    Ended(DemoPhase::kSetUpEmitters);
    scene.burst = NewParticleBurst(&scene.burstParticles);
    scene.band = NewColourBand();
    Began(DemoPhase::kSetUpBand);
    if (scene.band)
        scene.band->methods->Setup(scene.band, kBandFrom, kBandTo, kBandDelay, kBandX, kBandY, kBandWidth,
                                   kBandHeight, kBandCover);
    Ended(DemoPhase::kSetUpBand);
    scene.ticker = NewIntervalTicker();
    if (scene.ticker) scene.ticker->methods->Setup(scene.ticker, kTickInterval, 1, TickCallback);
    SetUpPictures();
    // The stream has no RIFF header, so CatchSound decodes all of it before looping play begins.
    // On failure music stays 0 and the demo runs silent.
    scene.music = CatchSound(DynamicNumber, MusicStream, static_cast<std::uint32_t>(MusicStreamSize));
    if (scene.music) PlaySound(scene.music, kSoundLoop);
    ResetStagePicture(scene);
}

void DrawStagePicture() {
    Picture* p = scene.pictures ? scene.pictures[scene.pictureIndex] : nullptr;
    if (!p) return;
    p->methods->Zoom3D(p, scene.pictureSize, scene.pictureSize);  // zoom first: it drops the rotation
    p->methods->Rotate3D(p, scene.pictureAngle, 0);
    p->methods->Display3D(p, scene.pictureX, scene.pictureY, kStageAlpha);
}

// Whenever StepStagePicture returns true, 200 burst particles are spawned at burstPoint.
void StepPhysics() {
    if (StepStagePicture(scene) && scene.burst)
        scene.burst->methods->Spawn(scene.burst, &scene.burstPoint, 200);
}

// stepped tells the caller whether this frame ran a physics step. Emitters and the burst are
// updated every frame between Start3D and Stop3D, with the glow blending in effect.
void Draw3DPhase(bool& stepped) {
    Began(DemoPhase::kScene3D);
    Start3D();
    Sprite3DBlendingMode(kGlowSource, kGlowDestination);
    DrawStagePicture();
    stepped = scene.tickFlag != 0;
    if (stepped) StepPhysics();
    for (std::int32_t i = 0; i < kEmitters && scene.emitters; ++i) {
        if (FlameEmitter* emitter = scene.emitters[i]) emitter->methods->Update(emitter);
    }
    if (scene.burst) scene.burst->methods->Update(scene.burst);
    Stop3D();
    Ended(DemoPhase::kScene3D);
}

// One frame; returns false when Escape ends the loop.
bool RunPass(bool& stepped) {
    // Bit 0 of the async key state marks a press since the last query, so a tap between frames
    // still ends the loop.
    if (platform::GetAsyncKeyState(platform::VK_ESCAPE) & 1) {
        CloseScreen();
        return false;
    }
    // The ticker is updated before anything is drawn, so a tick due now is seen by Draw3DPhase in
    // the same pass.
    if (scene.ticker) scene.ticker->methods->Update(scene.ticker);
    FlipBuffers();
    ClearScreen(0);
    if (scene.band) scene.band->methods->Update(scene.band, 1);
    if (scene.background) scene.background->methods->DisplayTransparent(scene.background, 0, 0);
    Draw3DPhase(stepped);
    if (scene.logo) scene.logo->methods->DisplayTransparent(scene.logo, 0, 0);
    Delay(1);
    return true;
}

// pass counts up from 0. AfterPass is not called for the pass that ends on Escape.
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
    // EndRuntimeHeaps comes last: among others, the sound registry's memory goes with MainHeap.
    FreeAllSprites3D();
    EndSound();
    EndSprite();
    EndKeyboard();
    FreeAllImages();
    EndRuntimeHeaps();
    // Cleared so the scene no longer points at the ended heap.
    scene.mainHeap = nullptr;
}

}  // namespace

// Returns 1 when a back end fails to start, after reporting it and shutting down, and 0 once the
// frame loop ends.
int RunDemo(DemoObserver* observer) {
    scene = SceneState{};
    watcher = observer;
    // Cleared so that ReportStartFailure shows only a reason from this run.
    platform::ClearError();
    StartRuntime();
    CreateList(&scene.burstParticles, sizeof(BurstParticle), nullptr, 7);
    FreeArray(scene.pictures);
    AllocateArray(kLastPictureSlot, &scene.pictures);
    if (const char* failure = StartBackEnds()) {
        ReportStartFailure(failure);
        Shutdown();
        return 1;
    }
    FreeArray(scene.emitters);
    AllocateArray(kEmitters, &scene.emitters);  // upper bound: indices 0..kEmitters
    SetUpScene();
    RunFrameLoop(observer);
    Shutdown();
    return 0;
}
