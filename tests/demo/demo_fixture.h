#pragma once
// The run-time as the demo starts it: heaps, drawing, images, the PNG decoder, an open
// 800x600x32 screen and the 3D layer, on a fresh headless host with a seeded generator.
#include "runtime/random.h"
#include "tests/video/screen_fixture.h"
#include "video/drawing.h"
#include "video/image.h"
#include "video/image_decoder.h"
#include "video/png_decoder.h"
#include "video/sprite.h"
#include "video/sprite3d.h"

class DemoObjectTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        InitDrawing();
        InitImages();
        ResetImageDecoders();
        RegisterImageDecoder(PNGImageDecoder());
        Open();
        ASSERT_EQ(InitSprite3D(), 1);
        RandomSeed(1234);
    }
    void TearDown() override {
        FreeAllSprites3D();
        FreeAllImages();
        ScreenTest::TearDown();
        ImageRegistry = nullptr;  // it lived in the main heap
        ResetImageDecoders();
    }
    static int LiveSprites() {
        int count = 0;
        ResetObjectEnumeration(SpriteRegistry);
        ObjectNumber number;
        while (NextObject(SpriteRegistry, &number)) ++count;
        return count;
    }
};
