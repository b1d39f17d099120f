#include "platform/web/web_display.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/display/pixel_format.h"
#include "platform/display/surface.h"
#include "platform/headless/headless_host.h"
#include "platform/web/web_calls.h"

namespace platform::web {

namespace {

DisplayMode current{};
std::vector<std::uint32_t> canvasPixels;  // RGBA bytes, as ImageData takes them

// 0x00RRGGBB to the bytes R, G, B, 255.
inline std::uint32_t ToCanvas(std::uint32_t rgb) {
    return 0xFF000000u | (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

// The display's own layout at 32 bits: a pixel is 0x00RRGGBB, so one swap per pixel.
void Convert32(const Surface& frame) {
    for (std::int32_t y = 0; y < frame.Height(); ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(frame.Pixels() + std::size_t(y) * frame.Pitch());
        std::uint32_t* out = canvasPixels.data() + std::size_t(y) * frame.Width();
        for (std::int32_t x = 0; x < frame.Width(); ++x) out[x] = ToCanvas(row[x]);
    }
}

// Any other depth, the way the headless host converts what it is shown.
void ConvertAny(const Surface& frame) {
    headless::Frame converted = headless::FrameOf(frame);
    std::transform(converted.pixels.begin(), converted.pixels.end(), canvasPixels.begin(), ToCanvas);
}

}  // namespace

bool SetDisplayMode(const DisplayMode& mode) {
    static constexpr std::int32_t kDepths[] = {8, 15, 16, 24, 32};
    if (std::find(std::begin(kDepths), std::end(kDepths), mode.bitsPerPixel) == std::end(kDepths))
        return false;
    if (mode.width <= 0 || mode.height <= 0) return false;
    current = mode;
    return true;
}

void RestoreDisplayMode() { current = DisplayMode{}; }

DisplayFormat Format(std::int32_t bitsPerPixel) {
    if (bitsPerPixel == 15) return {0x7C00, 0x03E0, 0x001F};
    if (bitsPerPixel == 16) return {0xF800, 0x07E0, 0x001F};
    return {0xFF0000, 0x00FF00, 0x0000FF};
}

void DrawFrame(const Surface& frame) {
    canvasPixels.resize(std::size_t(frame.Width()) * std::size_t(frame.Height()));
    const PixelFormat& format = frame.Format();
    bool native = format.bitsPerPixel == 32 && format.redMask == 0xFF0000 && format.greenMask == 0x00FF00 &&
                  format.blueMask == 0x0000FF;
    if (native)
        Convert32(frame);
    else
        ConvertAny(frame);
    quorvelt_web_draw(canvasPixels.data(), frame.Width(), frame.Height());
}

}  // namespace platform::web
