// Which GL renderer strings the SDL host takes for software rendering.
#include "platform/sdl/sdl_present.h"

#include <gtest/gtest.h>

namespace {

// One renderer string and whether NamesSoftwareRenderer must call it a software rasteriser.
struct RendererCase {
    const char* name;
    bool software;
};

TEST(SdlPresent, KnowsMesasSoftwareRasterisersByName) {
    // Matching ignores case ("LLVMPIPE" counts). An LLVM mention inside a hardware GPU's string
    // does not count. The empty string and a null pointer both give false.
    const RendererCase cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"Software Rasterizer", true},
        {"LLVMPIPE", true},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)",
         false},  // LLVM, on a GPU
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
        {nullptr, false},
    };
    for (const RendererCase& c : cases) {
        EXPECT_EQ(platform::sdl::NamesSoftwareRenderer(c.name), c.software) << (c.name ? c.name : "(none)");
    }
}

}  // namespace
