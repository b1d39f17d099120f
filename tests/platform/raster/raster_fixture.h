/*
 * Gives rasteriser tests a fixture that installs the headless host and clears the Direct3D failure
 * switches and forced SSE2 spans. It then gets its display by loading the DDRAW.DLL module and
 * calling the module's exported DirectDrawCreateEx. Surfaces made through MakeSurface are recorded
 * and released in TearDown, ahead of the display and the module. The pixel helpers read and write
 * raw bytes at pitch and pixel-size offsets, and Quad builds the vertex strips the draw tests use.
 */
#pragma once
// Surfaces for rasteriser tests: a display object on a fresh headless host, surfaces of any
// pixel format, and whole-surface comparisons that name the first differing pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/headless/headless_host.h"
#include "platform/modules/modules.h"
#include "platform/raster/direct3d.h"
#include "platform/raster/raster_spans.h"

// Neither format has an alpha mask: Bgrx32 keeps red in bits 16 to 23 and blue in bits 0 to 7, and
// Rgbx32 swaps the two.
inline platform::PixelFormat Bgrx32() { return platform::RgbFormat(32, 0xFF0000, 0xFF00, 0xFF); }
inline platform::PixelFormat Rgbx32() { return platform::RgbFormat(32, 0xFF, 0xFF00, 0xFF0000); }

class RasterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::headless::Install();
        platform::SetDirect3DFailures(false, false);
        // Cleared here and again in TearDown, so a test that forces SSE2 spans cannot pass the
        // setting on.
        platform::raster::ForceSse2Spans(false);
        // Through the module, as a program gets it: that adds Direct3D to the display.
        module = platform::LoadLibrary("DDRAW.DLL");
        ASSERT_NE(module, nullptr);
        auto create = reinterpret_cast<decltype(&platform::DirectDrawCreateEx)>(
            platform::GetProcAddress(module, "DirectDrawCreateEx"));
        void* object = nullptr;
        ASSERT_EQ(create(nullptr, &object, platform::IID_IDirectDraw7, nullptr), platform::DD_OK);
        display = static_cast<platform::DirectDraw*>(object);
    }
    void TearDown() override {
        platform::raster::ForceSse2Spans(false);
        // Surfaces go before the display that created them, and the module is freed last, after
        // every object taken from it is released.
        for (platform::Surface* s : surfaces) s->Release();
        display->Release();
        platform::FreeLibrary(module);
    }

    // A render-target-capable surface, filled with value.
    platform::Surface* MakeSurface(std::int32_t width, std::int32_t height,
                                   const platform::PixelFormat& format, std::uint32_t value = 0) {
        platform::SurfaceDesc desc{};
        desc.size = platform::kSurfaceDescSize;
        desc.flags =
            platform::DDSD_CAPS | platform::DDSD_WIDTH | platform::DDSD_HEIGHT | platform::DDSD_PIXELFORMAT;
        desc.width = std::uint32_t(width);
        desc.height = std::uint32_t(height);
        desc.pixelFormat = format;
        // Both 3D-device and texture caps, so one surface can serve as a render target or be bound
        // as a texture.
        desc.caps.caps =
            platform::DDSCAPS_OFFSCREENPLAIN | platform::DDSCAPS_3DDEVICE | platform::DDSCAPS_TEXTURE;
        platform::Surface* s = nullptr;
        EXPECT_EQ(display->CreateSurface(&desc, &s, nullptr), platform::DD_OK);
        surfaces.push_back(s);
        Fill(s, value);
        return s;
    }

    // Callers keep x and y inside the surface. With 4-byte pixels and a pitch of 32, pixel (3, 2)
    // starts at byte 2·32 + 3·4 = 76.
    static std::uint8_t* At(platform::Surface* s, std::int32_t x, std::int32_t y) {
        return s->Pixels() + std::size_t(y) * s->Pitch() +
               std::size_t(x) * platform::BytesPerPixel(s->Format());
    }
    static std::uint32_t Get(platform::Surface* s, std::int32_t x, std::int32_t y) {
        return platform::ReadPixel(At(s, x, y), platform::BytesPerPixel(s->Format()));
    }
    static void Set(platform::Surface* s, std::int32_t x, std::int32_t y, std::uint32_t value) {
        platform::WritePixel(At(s, x, y), platform::BytesPerPixel(s->Format()), value);
        s->Touch();
    }
    static void Fill(platform::Surface* s, std::uint32_t value) {
        for (std::int32_t y = 0; y < s->Height(); ++y) {
            for (std::int32_t x = 0; x < s->Width(); ++x) Set(s, x, y, value);
        }
    }
    // Copies pitch × height bytes of from, so to needs at least that many bytes, and the same
    // pitch and format, for the pixels to line up.
    static void CopyPixels(platform::Surface* to, const platform::Surface* from) {
        std::memcpy(to->Pixels(), from->Pixels(), std::size_t(from->Pitch()) * from->Height());
        to->Touch();
    }
    // Empty when equal, else the first differing pixel.
    static std::string Difference(platform::Surface* actual, platform::Surface* expected) {
        // Scans rows top to bottom over actual's size, so the pixel reported is the first in that
        // order, and expected must be at least as large.
        for (std::int32_t y = 0; y < actual->Height(); ++y) {
            for (std::int32_t x = 0; x < actual->Width(); ++x) {
                std::uint32_t a = Get(actual, x, y), e = Get(expected, x, y);
                if (a != e) {
                    char text[96];
                    std::snprintf(text, sizeof text, "pixel (%d, %d): 0x%08X, expected 0x%08X", x, y, a, e);
                    return text;
                }
            }
        }
        return {};
    }
    // The pixels equal to value, counted.
    static int Count(platform::Surface* s, std::uint32_t value) {
        int n = 0;
        for (std::int32_t y = 0; y < s->Height(); ++y) {
            // Adds each comparison's bool as 0 or 1; an untouched 8×8 surface filled with 0 counts
            // 64 for value 0.
            for (std::int32_t x = 0; x < s->Width(); ++x) n += Get(s, x, y) == value;
        }
        return n;
    }

    platform::DirectDraw* display = nullptr;
    platform::Module* module = nullptr;
    std::vector<platform::Surface*> surfaces;
};

// The four vertices of a quad in strip order (top-left, top-right, bottom-left, bottom-right).
inline void Quad(platform::TLVertex (&v)[4], float x0, float y0, float x1, float y1,
                 std::uint32_t colour = 0xFFFFFFFF, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    // u goes from u0 on the left to u1 on the right, and v from v0 on top to v1 at the bottom, so
    // the defaults map the texture once over the quad.
    v[0] = {x0, y0, 0, 1, colour, 0, u0, v0};
    v[1] = {x1, y0, 0, 1, colour, 0, u1, v0};
    v[2] = {x0, y1, 0, 1, colour, 0, u0, v1};
    v[3] = {x1, y1, 0, 1, colour, 0, u1, v1};
}
