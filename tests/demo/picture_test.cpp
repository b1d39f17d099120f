#include "demo/picture.h"

#include <gtest/gtest.h>

#include "assets/assets.h"
#include "tests/demo/demo_fixture.h"

using PictureTest = DemoObjectTest;

TEST_F(PictureTest, EmptyPictureDrawsNothingAndMakesNo3DSprite) {
    Picture* p = NewPicture();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->methods->SetColorKey(p, 0xFF00FF), 0);
    EXPECT_EQ(p->methods->Display(p, 0, 0), 0);
    EXPECT_EQ(p->methods->DisplayTransparent(p, 0, 0), 0);
    EXPECT_EQ(p->methods->Clip(p, 0, 0, 1, 1), 0);
    EXPECT_EQ(p->methods->Make3D(p), 0);
    EXPECT_EQ(p->sprite3D, 0);
    EXPECT_EQ(p->methods->Zoom3D(p, 10, 10), 0);
    EXPECT_EQ(p->methods->Free(p), 0);
}

TEST_F(PictureTest, Display3DNeedsMake3DEvenWithASprite) {
    Picture* p = NewPicture();
    ASSERT_NE(p->methods->Catch(p, StagePicture1, StagePicture1Size, kSpriteTexture), 0);
    EXPECT_EQ(p->methods->Display3D(p, 0, 0, 250), 0);
    EXPECT_EQ(p->methods->Rotate3D(p, 5, 0), 0);
    ASSERT_NE(p->methods->Make3D(p), 0);
    Start3D();
    EXPECT_EQ(p->methods->Zoom3D(p, 100, 100), 1);
    EXPECT_EQ(p->methods->Rotate3D(p, 5, 0), 1);
    EXPECT_EQ(p->methods->Display3D(p, 10, 10, 250), 1);
    Stop3D();
    EXPECT_NE(BackPixel(60, 60), 0u) << "the quad was drawn";
}

TEST_F(PictureTest, CatchReplacesTheOldSpriteAndKeepsThe3DSprite) {
    Picture* p = NewPicture();
    ASSERT_NE(p->methods->Catch(p, StagePicture2, StagePicture2Size, kSpriteTexture), 0);
    std::intptr_t made = p->methods->Make3D(p);
    int sprites = LiveSprites();
    ASSERT_NE(p->methods->Catch(p, LogoImage, LogoImageSize, 0), 0);
    EXPECT_EQ(LiveSprites(), sprites) << "the old sprite was freed first";
    EXPECT_EQ(p->sprite3D, made);
    EXPECT_EQ(p->methods->Catch(p, "not a picture", 13, 0), 0);
    EXPECT_EQ(p->sprite, 0);
    EXPECT_EQ(LiveSprites(), sprites - 1);
    EXPECT_EQ(p->methods->DisplayTransparent(p, 0, 0), 0);
}

TEST_F(PictureTest, LogoDrawsWithItsKey) {
    Picture* logo = NewPicture();
    ASSERT_NE(logo->methods->Catch(logo, LogoImage, LogoImageSize, 0), 0);
    EXPECT_EQ(logo->methods->SetColorKey(logo, 0xFF00FF), 1);
    ClearScreen(0x123456);
    EXPECT_EQ(logo->methods->DisplayTransparent(logo, 0, 0), 1);
    EXPECT_EQ(BackPixel(0, 135), 0x00563412u) << "row 135 is wholly the key colour";
    EXPECT_NE(BackPixel(400, 45), 0x00563412u) << "row 45 is opaque";
}
