/*
 * Fills two host tables. The real table runs on the page's clock, draws and waits for animation
 * frames, and plays through Web Audio. The virtual table is a copy of the real one with the clock,
 * sleep, present and audio swapped for the headless versions, so events, windows and the display
 * stay the page's. Install resets the counters and key state and installs one of the two. Timed
 * adds the page time spent in a wait or a draw to waited or drawn, which the accessors at the end
 * report.
 */
#include "platform/web/web_host.h"

#include <cstdio>
#include <cstdlib>

#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_host.h"
#include "platform/host/host.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_calls.h"
#include "platform/web/web_display.h"
#include "platform/web/web_events.h"
#include "platform/window/key_state.h"

namespace platform::web {

namespace {

double waited = 0;
double drawn = 0;
bool virtualFlipYields = true;

// Timing always uses the page's clock, even under the virtual clock.
template <class Work>
void Timed(double& total, Work work) {
    double start = quorvelt_web_now();
    work();
    total += quorvelt_web_now() - start;
}

// Example: 2^32 + 5 ms reads as 5.
std::uint32_t RealTickCount() {
    // Like the system tick count: milliseconds since an arbitrary start, cut to 32 bits.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(quorvelt_web_now()));
}

void RealSleep(std::uint32_t milliseconds) {
    Timed(waited, [milliseconds] { quorvelt_web_sleep(milliseconds); });
}

// On the virtual clock time stands still: a sleep waits for nothing.
void VirtualSleep(std::uint32_t) {}

// The text is also written to stderr, so it shows even if the page dialog does not.
void ShowMessageBox(const char* text, const char* caption) {
    std::fprintf(stderr, "[message box] %s: %s\n", caption, text);
    quorvelt_web_message_box(text, caption);
}

// The page is told of the end before streams are flushed and the process exits.
[[noreturn]] void Exit(int status) {
    quorvelt_web_ended(status);
    std::fflush(nullptr);
    std::exit(status);
}

bool OffersBackEnd(const char*) { return true; }

// A null title is passed as an empty string.
void ShowWindow(bool visible, const char* title) { quorvelt_web_show_window(visible, title ? title : ""); }

void ShowCursor(bool visible) { quorvelt_web_show_cursor(visible); }

// The flip's wait for the vertical blank is the wait for the next animation frame.
void RealPresent(const Surface& frame) {
    // Draw time and frame-wait time are counted separately, in drawn and waited.
    Timed(drawn, [&frame] { DrawFrame(frame); });
    Timed(waited, quorvelt_web_wait_frame);
}

void VirtualPresent(const Surface& frame) {
    Timed(drawn, [&frame] { DrawFrame(frame); });
    // With yields off, the run keeps the page until it ends.
    if (virtualFlipYields) Timed(waited, quorvelt_web_yield);
}

// takeInput and pollEvents both drain the page's queue, so a key query sees events not yet pumped.
constexpr Host kRealHost = {.name = "web",
                            .tickCount = RealTickCount,
                            .sleep = RealSleep,
                            .messageBox = ShowMessageBox,
                            .exitProcess = Exit,
                            .offersBackEnd = OffersBackEnd,
                            .pollEvents = PollEvents,
                            .takeInput = PollEvents,
                            .showWindow = ShowWindow,
                            .showCursor = ShowCursor,
                            .setDisplayMode = SetDisplayMode,
                            .restoreDisplayMode = RestoreDisplayMode,
                            .displayFormat = Format,
                            .present = RealPresent,
                            .openAudio = OpenAudio,
                            .closeAudio = CloseAudio,
                            .lockAudio = LockAudio,
                            .unlockAudio = UnlockAudio};

// The same page, on the headless host's clock and sound capture.
constexpr Host VirtualClockOf(Host host) {
    host.name = "web (virtual clock)";
    host.tickCount = headless::Clock;
    host.sleep = VirtualSleep;
    host.present = VirtualPresent;
    host.openAudio = headless::OpenAudio;
    host.closeAudio = headless::CloseAudio;
    host.lockAudio = headless::LockAudio;
    host.unlockAudio = headless::UnlockAudio;
    return host;
}
// Built at compile time from the real table.
constexpr Host kVirtualHost = VirtualClockOf(kRealHost);

}  // namespace

void Install(Clock clock) {
    // Each install restarts the counters and turns flip yields back on.
    waited = 0;
    drawn = 0;
    virtualFlipYields = true;
    ResetKeyState();
    if (clock == Clock::kVirtual) {
        // The headless host's clock and sound capture, behind this host's table.
        headless::Install();
        headless::KeepFrames(0);
        InstallHost(kVirtualHost);
    } else {
        InstallHost(kRealHost);
    }
}

double WaitedMilliseconds() { return waited; }

double DrawnMilliseconds() { return drawn; }

void SetVirtualFlipYields(bool yields) { virtualFlipYields = yields; }

}  // namespace platform::web
