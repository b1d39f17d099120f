#pragma once
// The run-time as the program starts it, on a fresh headless host.
#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"
#include "runtime/keyboard.h"
#include "tests/runtime/heap_fixture.h"
#include "video/screen.h"

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::headless::Install();
        StartRuntimeHeaps();
    }
    void TearDown() override {
        CloseScreen();
        EndSprite();
        EndKeyboard();
        EXPECT_EQ(ScreenDirectDraw, nullptr) << "InitSprite ran more often than EndSprite";
        EndRuntimeHeaps();
        SpriteRegistry = nullptr;  // it lived in the main heap
    }
    void Open(std::int32_t width = 800, std::int32_t height = 600, std::int32_t depth = 32) {
        ASSERT_NE(InitSprite(), nullptr);
        ASSERT_EQ(OpenScreen(width, height, depth, "Quorvelt"), 1);
    }
    // A pixel of the back buffer as stored.
    static std::uint32_t BackPixel(std::int32_t x, std::int32_t y) {
        std::uint32_t bpp = platform::BytesPerPixel(ScreenBackBuffer->Format());
        return platform::ReadPixel(ScreenBackBuffer->Pixels() + y * ScreenBackBuffer->Pitch() + x * bpp, bpp);
    }
};
