#pragma once
// The stage picture's physics step: fall, land on the floor line, slide while shrinking and
// spinning, burst, next picture. Run once per ticker firing.
#include "demo/scene_state.h"

constexpr std::int32_t kFloorY = 270;
constexpr std::int32_t kBurstSize = 15;  // a picture smaller than this bursts

void ResetStagePicture(SceneState& scene);  // speed 1, at (80, -320), 640 square, unrotated

// Advances one step. Returns true when the picture burst: scene.burstPoint then holds the
// burst's point, and the next picture is already reset to fall in.
bool StepStagePicture(SceneState& scene);
