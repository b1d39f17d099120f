/*
 * Tests Picture, which holds a 2D sprite handle and, after Make3D, a separate 3D sprite. The cases
 * cover a picture without a sprite returning 0 from each call shown, 3D drawing that needs Make3D,
 * a 3D sprite that survives any replacement or freeing of the 2D sprite, Create/Catch/Load
 * returning the sprite handle, and colour-key transparency. Draws3D renders the 3D sprite
 * full-screen and reports whether any pixel was lit.
 */
#include "demo/picture.h"

#include <gtest/gtest.h>

#include <string>

#include "assets/assets.h"
#include "platform/headless/headless_host.h"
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
    // A 2D sprite is present, but Display3D and Rotate3D still return 0 until Make3D has run.
    EXPECT_EQ(p->methods->Display3D(p, 0, 0, 250), 0);
    EXPECT_EQ(p->methods->Rotate3D(p, 5, 0), 0);
    ASSERT_NE(p->methods->Make3D(p), 0);
    Start3D();
    EXPECT_EQ(p->methods->Zoom3D(p, 100, 100), 1);
    EXPECT_EQ(p->methods->Rotate3D(p, 5, 0), 1);
    EXPECT_EQ(p->methods->Display3D(p, 10, 10, 250), 1);
    Stop3D();
    // (60, 60) lies inside the 100×100 quad placed at (10, 10).
    EXPECT_NE(BackPixel(60, 60), 0u) << "the quad was drawn";
}

// Draws the picture's 3D sprite full-screen on black; true when it left some pixel lit.
bool Draws3D(Picture* p) {
    // Black first, so any non-zero pixel afterwards came from the quad. Returns false if Start3D
    // does not return 1.
    ClearScreen(0);
    if (Start3D() != 1) return false;
    p->methods->Zoom3D(p, 800, 600);
    p->methods->Display3D(p, 0, 0, 255);
    Stop3D();
    const platform::headless::Frame frame = platform::headless::FrameOf(*ScreenBackBuffer);
    for (std::uint32_t pixel : frame.pixels) {
        if (pixel != 0) return true;
    }
    return false;
}

TEST_F(PictureTest, CatchReplacesTheOldSpriteAndKeepsThe3DSprite) {
    Picture* p = NewPicture();
    ASSERT_NE(p->methods->Catch(p, StagePicture2, StagePicture2Size, kSpriteTexture), 0);
    std::intptr_t made = p->methods->Make3D(p);
    // Counted after Make3D, so Catch freeing the old sprite and making a new one nets zero.
    int sprites = LiveSprites();
    ASSERT_NE(p->methods->Catch(p, LogoImage, LogoImageSize, 0), 0);
    EXPECT_EQ(LiveSprites(), sprites) << "the old sprite was freed first";
    EXPECT_EQ(p->sprite3D, made);
    EXPECT_TRUE(Draws3D(p)) << "the 3D sprite still draws its texture";
    // Thirteen bytes of text fail to decode. The picture then has no sprite, one fewer sprite is
    // live, and 2D drawing fails, while the 3D sprite still draws.
    EXPECT_EQ(p->methods->Catch(p, "not a picture", 13, 0), 0);
    EXPECT_EQ(p->sprite, 0);
    EXPECT_EQ(LiveSprites(), sprites - 1);
    EXPECT_EQ(p->methods->DisplayTransparent(p, 0, 0), 0);
    EXPECT_TRUE(Draws3D(p));
}

// Each way of replacing the sprite, and reopening the screen (which frees every sprite),
// leaves the 3D sprite with a texture of its own to draw.
TEST_F(PictureTest, The3DSpriteOutlivesWhateverFreesItsSprite) {
    const std::string stageFile = std::string(TEST_SOURCE_DIR) + "/../assets/stage1.bmp";
    struct Case {
        const char* name;
        void (*replace)(Picture* p, const std::string& file);
    };
    const Case cases[] = {
        {"Create", [](Picture* p, const std::string&) { p->methods->Create(p, 8, 8, 0); }},
        {"Catch", [](Picture* p, const std::string&) { p->methods->Catch(p, LogoImage, LogoImageSize, 0); }},
        {"Load", [](Picture* p, const std::string& file) { p->methods->Load(p, file.c_str(), 0); }},
        {"Free", [](Picture* p, const std::string&) { FreeSprite(p->sprite); }},
        {"OpenScreen",
         [](Picture*, const std::string&) { ASSERT_EQ(OpenScreen(800, 600, 32, "Quorvelt"), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture* p = NewPicture();
        ASSERT_NE(p->methods->Catch(p, StagePicture1, StagePicture1Size, kSpriteTexture), 0);
        ASSERT_NE(p->methods->Make3D(p), 0);
        c.replace(p, stageFile);
        EXPECT_TRUE(Draws3D(p));
        // A fresh 3D layer for each case, so sprites from one case cannot light the screen in the
        // next.
        FreeAllSprites3D();
        ASSERT_EQ(InitSprite3D(), 1);
    }
}

// Create, Catch and Load answer with the sprite handle itself, usable as such.
TEST_F(PictureTest, CreateCatchAndLoadReturnTheSpriteHandle) {
    const std::string stageFile = std::string(TEST_SOURCE_DIR) + "/../assets/stage1.bmp";
    struct Case {
        const char* name;
        std::intptr_t (*make)(Picture* p, const std::string& file);
        std::int16_t width;  // 0: the call fails
    };
    const Case cases[] = {
        {"Create", [](Picture* p, const std::string&) { return p->methods->Create(p, 16, 8, 0); }, 16},
        {"Catch",
         [](Picture* p, const std::string&) {
             return p->methods->Catch(p, StagePicture3, StagePicture3Size, 0);
         },
         640},
        {"Catch without a length",
         [](Picture* p, const std::string&) { return p->methods->Catch(p, LogoImage, 0, 0); }, 800},
        {"Load",
         [](Picture* p, const std::string& file) {
             return p->methods->Load(p, file.c_str(), kSpriteTexture);
         },
         640},
        {"Load a missing file",
         [](Picture* p, const std::string&) { return p->methods->Load(p, "no such file", 0); }, 0},
        {"Create nothing", [](Picture* p, const std::string&) { return p->methods->Create(p, 0, 0, 0); }, 0},
    };
    Picture* p = NewPicture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::intptr_t handle = c.make(p, stageFile);
        // Holds in every case, failures included, where both the return and p->sprite are 0.
        EXPECT_EQ(handle, p->sprite);
        if (c.width == 0) {
            EXPECT_EQ(handle, 0);
            continue;
        }
        ASSERT_NE(FindSprite(handle), nullptr);
        // A zero length still decodes LogoImage at its full 800-pixel width.
        EXPECT_EQ(FindSprite(handle)->fullWidth, c.width);
    }
    // Free still reports 0 after the picture has held several sprites in turn.
    EXPECT_EQ(p->methods->Free(p), 0);
}

TEST_F(PictureTest, LogoDrawsWithItsKey) {
    Picture* logo = NewPicture();
    ASSERT_NE(logo->methods->Catch(logo, LogoImage, LogoImageSize, 0), 0);
    // Succeeds here, unlike on the empty picture, because a sprite now exists.
    EXPECT_EQ(logo->methods->SetColorKey(logo, 0xFF00FF), 1);
    ClearScreen(0x123456);
    EXPECT_EQ(logo->methods->DisplayTransparent(logo, 0, 0), 1);
    // The backdrop 0x123456 reads back as 0x00563412, so a pixel showing that value was left
    // untouched by the draw.
    EXPECT_EQ(BackPixel(0, 135), 0x00563412u) << "row 135 is wholly the key colour";
    EXPECT_NE(BackPixel(400, 45), 0x00563412u) << "row 45 is opaque";
}
