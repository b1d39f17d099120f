#pragma once
// The browser host: the page's clock and timers, its animation frames, keyboard and focus
// events, and Web Audio, through emscripten and the host's own JavaScript (web_host.js).
// Every wait (a sleep, the flip's wait for the next animation frame) hands control back to
// the page, so the demo's blocking frame loop runs unchanged.

namespace platform::web {

enum class Clock {
    kReal,     // the page's clock; flips wait for animation frames; sound plays through Web Audio
    kVirtual,  // the recorder's: time set by the caller (headless::SetClock), sound captured in
               // memory (headless audio), flips shown at once and only yield to the page
};

void Install(Clock clock);

// Milliseconds spent waiting for the page so far (sleeps, animation frames, yields), so a
// caller can time only its own work.
double WaitedMilliseconds();
// On the virtual clock: whether a flip hands control to the page (the default), or the run
// keeps the page until it ends, as a benchmark may want.
void SetVirtualFlipYields(bool yields);

// Milliseconds spent converting and drawing presented frames onto the canvas so far.
double DrawnMilliseconds();

}  // namespace platform::web
