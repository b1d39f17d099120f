/*
 * StepStagePicture moves the picture down by fallSpeed, which grows by 0.2 per step. Past kFloorY
 * it pins the picture to the floor, where it slides, shrinks and spins. Once it is smaller than
 * kBurstSize, the step records the burst point, resets the picture and moves on to the next of
 * three pictures.
 */
#include "demo/stage_choreography.h"

#include <cmath>

namespace {

// Integer-and-float arithmetic is stored back rounded to nearest, ties to even.
std::int32_t Round(float value) { return static_cast<std::int32_t>(std::nearbyint(value)); }

void SlideOnFloor(SceneState& scene) {
    scene.pictureY = kFloorY;
    // Shrinks by twice the current speed.
    scene.pictureSize = Round(static_cast<float>(scene.pictureSize) - 2 * scene.fallSpeed);
    scene.pictureX = Round(static_cast<float>(scene.pictureX) + scene.fallSpeed);
    scene.fallSpeed -= 0.1f;  // on the floor the speed still grows, by 0.1 net per step
    scene.pictureAngle += 5;
    // Wraps to 0 after passing 320.
    if (scene.pictureAngle > 320) scene.pictureAngle = 0;
}

}  // namespace

void ResetStagePicture(SceneState& scene) {
    scene.fallSpeed = 1.0f;
    scene.pictureX = 80;
    scene.pictureY = -320;
    scene.pictureSize = 640;
    scene.pictureAngle = 0;
}

bool StepStagePicture(SceneState& scene) {
    scene.tickFlag = 0;
    scene.pictureY = Round(static_cast<float>(scene.pictureY) + scene.fallSpeed);
    scene.fallSpeed += 0.2f;
    // At or above the floor line, the picture is still falling.
    if (scene.pictureY <= kFloorY) return false;
    SlideOnFloor(scene);
    if (scene.pictureSize >= kBurstSize) return false;
    scene.burstPoint = {scene.pictureX - 32, scene.pictureY};
    ResetStagePicture(scene);
    scene.pictureIndex += 1;
    if (scene.pictureIndex > 2) scene.pictureIndex = 0;
    return true;
}
