#pragma once
// A real host without a screen or sound card: its clock is set by the driver, sleeping
// returns at once, message boxes are recorded (and printed on stderr), keys and focus
// changes are injected, presented frames are kept in memory. The recorder, the benchmarks
// and the tests run on it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/pixel_format.h"
#include "platform/host/host.h"

namespace platform::headless {

void Install();  // installs the host with a fresh state: clock at 0, every back end offered

void SetClock(std::uint32_t milliseconds);
std::uint32_t Clock();

void PressKey(int virtualKey);   // a complete press: down, then up
void PostKeyUp(int virtualKey);  // the window message of a key release (Tab, Alt)
void Deactivate();               // the user switches away: the display is lost once the message is dispatched
void Activate();

const std::vector<std::string>& MessageBoxTexts();

// Back ends and display modes.
void Withhold(const char* module);  // LoadLibrary of that module fails from now on
void RefuseMode(const DisplayMode& mode);
// Layout of 24- and 32-bit displays: red in the low byte, or (the default) the high one.
void SetRedInLowByte(bool low);
void Set16BitGreenBits(int bits);  // 6 (5-6-5, the default) or 5 (5-5-5)

// Presented frames: pixels converted to 0x00RRGGBB, top row first.
struct Frame {
    std::int32_t width;
    std::int32_t height;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(std::int32_t x, std::int32_t y) const { return pixels[std::size_t(y) * width + x]; }
};
std::uint64_t PresentCount();
const std::vector<Frame>& Frames();  // the last frames presented, oldest first
void KeepFrames(std::size_t count);  // how many to keep (default 8)
// Converts a surface's pixels the way a presented frame is converted.
Frame FrameOf(const Surface& surface);

// What the host was asked to do, in order: "mode WxHxB", "desktop", "show", "hide", "present".
// Presents in a row are one "present" entry (PresentCount counts each).
const std::vector<std::string>& Events();

bool WindowShown();
bool CursorShown();
const DisplayMode& CurrentMode();  // size 0 while the desktop is shown

}  // namespace platform::headless
