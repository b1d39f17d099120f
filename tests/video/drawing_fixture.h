#pragma once
// The screen fixture with the drawing and image libraries started, and readers that look at
// sprite and image pixels from outside the libraries under test.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"
#include "tests/video/screen_fixture.h"
#include "video/drawing.h"
#include "video/image.h"
#include "video/sprite.h"

class DrawingTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        InitDrawing();
        InitImages();
    }
    void TearDown() override {
        StopDrawing();
        FreeAllImages();
        ScreenTest::TearDown();
        ImageRegistry = nullptr;  // it lived in the main heap
    }

    // A sprite's stored pixel values, top row first, read with its surface locked.
    static std::vector<std::uint32_t> SpritePixels(SpriteHandle sprite) {
        SpriteRecord* record = FindSprite(sprite);
        auto* surface = static_cast<platform::Surface*>(record->surface);
        platform::SurfaceDesc desc{};
        desc.size = platform::kSurfaceDescSize;
        EXPECT_EQ(surface->Lock(nullptr, &desc, platform::DDLOCK_WAIT, nullptr), platform::DD_OK);
        std::vector<std::uint32_t> pixels;
        if (!desc.surface) return pixels;
        const std::uint32_t bytes = platform::BytesPerPixel(desc.pixelFormat);
        for (std::uint32_t y = 0; y < desc.height; ++y) {
            for (std::uint32_t x = 0; x < desc.width; ++x) {
                std::uint32_t value = 0;
                std::memcpy(&value, static_cast<std::uint8_t*>(desc.surface) + y * desc.pitch + x * bytes,
                            bytes);
                pixels.push_back(value);
            }
        }
        surface->Unlock(nullptr);
        return pixels;
    }

    // One character per pixel: the first mark whose value matches, else '?'.
    static std::vector<std::string> SpriteMap(SpriteHandle sprite,
                                              const std::vector<std::pair<char, std::uint32_t>>& marks) {
        std::vector<std::uint32_t> pixels = SpritePixels(sprite);
        const std::int32_t width = FindSprite(sprite)->fullWidth;
        std::vector<std::string> rows;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            if (i % width == 0) rows.emplace_back();
            char c = '?';
            for (auto [mark, value] : marks) {
                if (pixels[i] == value) {
                    c = mark;
                    break;
                }
            }
            rows.back() += c;
        }
        return rows;
    }

    // Whether no context holds the image's bitmap: a bitmap is selected into one context at a time.
    static bool ImageBitmapIsFree(ImageHandle image) {
        platform::HDC probe = platform::CreateCompatibleDC(nullptr);
        bool free =
            platform::SelectObject(probe, reinterpret_cast<platform::HBITMAP>(ImageID(image))) != nullptr;
        platform::DeleteDC(probe);
        return free;
    }

    // An image pixel's colour, read through a memory context of its own.
    static platform::COLORREF ImageColour(ImageHandle image, std::int32_t x, std::int32_t y) {
        platform::HDC dc = platform::CreateCompatibleDC(nullptr);
        platform::SelectObject(dc, reinterpret_cast<platform::HBITMAP>(ImageID(image)));
        platform::COLORREF colour = platform::GetPixel(dc, x, y);
        platform::DeleteDC(dc);
        return colour;
    }
};
