// quorvelt-present-bench: frame pacing of the SDL host on the display at hand (run it under
// Xvfb or on a desktop): clears and flips 800x600x32 frames and reports the time between
// presents and how long a flip takes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/sdl/sdl_host.h"
#include "runtime/runtime_heaps.h"
#include "runtime/keyboard.h"
#include "runtime/memory.h"
#include "runtime/node_list.h"
#include "runtime/strings.h"
#include "video/screen.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(fraction * double(values.size())))];
}

}  // namespace

int main() {
    platform::sdl::Install();
    MainHeap = HeapCreate(true, 4096);
    InitStrings();
    InitNodeLists();
    InitMemory();
    if (!InitSprite() || !OpenScreen(800, 600, 32, "quorvelt-present-bench")) {
        std::fprintf(stderr, "quorvelt-present-bench: no display\n");
        return 1;
    }
    constexpr int kFrames = 300;
    std::vector<double> intervals, flips;
    Clock::time_point last = Clock::now();
    for (int frame = 0; frame < kFrames; ++frame) {
        ClearScreen(frame % 2 ? 0x202020 : 0x404040);
        Clock::time_point before = Clock::now();
        FlipBuffers();
        Clock::time_point after = Clock::now();
        flips.push_back(Milliseconds(after - before));
        if (frame > 10) intervals.push_back(Milliseconds(after - last));  // past the start-up frames
        last = after;
    }
    CloseScreen();
    EndSprite();
    EndKeyboard();
    std::printf("frames %d: interval median %.2f ms, p99 %.2f ms; flip median %.2f ms, p99 %.2f ms\n", kFrames,
                Percentile(intervals, 0.5), Percentile(intervals, 0.99), Percentile(flips, 0.5), Percentile(flips, 0.99));
    std::printf("{\"interval_ms\": %.3f, \"interval_p99_ms\": %.3f, \"flip_ms\": %.3f}\n", Percentile(intervals, 0.5),
                Percentile(intervals, 0.99), Percentile(flips, 0.5));
    return 0;
}
