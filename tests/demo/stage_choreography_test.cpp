/*
 * Checks StepStagePicture on a SceneState prepared by ResetStagePicture. Each step turns the
 * picture by 5 and wraps from 320 to 0. A step that shrinks the picture small enough returns true,
 * records the burst point and moves to the next picture, with index 2 wrapping to 0.
 */
#include "demo/stage_choreography.h"

#include <gtest/gtest.h>

TEST(StageChoreography, AngleWrapsFromThreeHundredTwentyToZero) {
    SceneState scene{};
    ResetStagePicture(scene);
    scene.pictureY = 270;  // on the floor, far from bursting
    scene.pictureSize = 100000;
    std::vector<int> angles;
    // pictureAngle is set in the loop header, so stepping starts at 310 and the four recorded
    // angles cross the wrap.
    for (scene.pictureAngle = 310; angles.size() < 4;) {
        ASSERT_FALSE(StepStagePicture(scene));
        angles.push_back(scene.pictureAngle);
    }
    EXPECT_EQ(angles, (std::vector<int>{315, 320, 0, 5}));
}

TEST(StageChoreography, BurstMovesToTheNextPictureAndWrapsAfterTheThird) {
    SceneState scene{};
    ResetStagePicture(scene);
    scene.pictureIndex = 2;
    scene.pictureY = 270;
    scene.pictureX = 400;
    scene.pictureSize = 16;
    scene.fallSpeed = 2.0f;
    scene.tickFlag = 1;
    ASSERT_TRUE(StepStagePicture(scene));  // 16 - 2 * 2.2 rounds to 12
    EXPECT_EQ(scene.burstPoint.x, 402 - 32);
    EXPECT_EQ(scene.burstPoint.y, 270);
    EXPECT_EQ(scene.pictureIndex, 0);
    EXPECT_EQ(scene.tickFlag, 0);
    EXPECT_EQ(scene.pictureX, 80);
    EXPECT_EQ(scene.pictureY, -320);
    EXPECT_EQ(scene.pictureSize, 640);
    EXPECT_FLOAT_EQ(scene.fallSpeed, 1.0f);
}
