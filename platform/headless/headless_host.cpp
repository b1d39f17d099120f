/*
 * Implements the headless host around one file-scope State that holds the driver-set clock,
 * recorded message boxes, withheld modules, refused modes, pixel-layout choices, kept frames and
 * an ordered event log. The kHost table points the platform's slots at functions that answer from
 * that State, while the exported functions let a driver configure it beforehand and inspect it
 * afterwards. Install must come first: it replaces the State, clears key state and captured audio,
 * and only then installs kHost. The inspection functions return references to live State members,
 * so later host calls change what a held reference shows.
 */
#include "platform/headless/headless_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/error.h"
#include "platform/display/surface.h"
#include "platform/headless/headless_audio.h"
#include "platform/window/key_state.h"
#include "platform/window/window.h"

namespace platform::headless {

namespace {

// Every field starts at its default on each Install, because Install assigns a new State.
struct State {
    std::uint32_t clock = 0;
    std::vector<std::string> messageBoxes;
    std::vector<std::string> withheld;
    std::vector<DisplayMode> refused;
    bool redLow = false;
    // 6 selects 5-6-5 for 16-bit displays; Format switches to 5-5-5 only when this is exactly 5.
    int greenBits16 = 6;
    std::uint64_t presents = 0;
    std::vector<Frame> frames;
    // 0 keeps no frames at all, though presents are still counted and logged.
    std::size_t keep = 8;
    bool windowShown = false;
    bool cursorShown = true;
    // Zero-initialized, so the size reads 0 until a mode is accepted.
    DisplayMode mode{};
    std::vector<std::string> events;
};
State state;

std::uint32_t TickCount() { return state.clock; }

// The duration is ignored, so time moves only through SetClock; a loop that sleeps until tickCount
// advances spins until the driver moves the clock.
void SleepNot(std::uint32_t) {}

// Only the text is stored, while the caption goes to stderr alone; the call returns at once
// instead of waiting for a user.
void RecordMessageBox(const char* text, const char* caption) {
    state.messageBoxes.emplace_back(text);
    std::fprintf(stderr, "[message box] %s: %s\n", caption, text);
}

[[noreturn]] void Exit(int status) {
    std::fflush(nullptr);
    std::exit(status);
}

// The comparison is exact and case-sensitive, and LoadLibrary passes its table's spelling, so
// Withhold("DINPUT.DLL") matches but "dinput.dll" does not.
bool OffersBackEnd(const char* module) {
    for (const std::string& name : state.withheld) {
        if (name == module) return Fail("headless: back end withheld");
    }
    return true;
}

// Fills both pollEvents and takeInput: injected keys and focus changes reach the platform
// directly, so there is nothing to pump.
void PollEvents() {}

void ShowWindow(bool visible, const char*) {
    state.windowShown = visible;
    state.events.emplace_back(visible ? "show" : "hide");
}

void ShowCursor(bool visible) { state.cursorShown = visible; }

// A refused or unsupported mode returns false before anything is stored, leaving CurrentMode and
// the event log unchanged; 640x480x16 is accepted and logged as "mode 640x480x16".
bool SetDisplayMode(const DisplayMode& mode) {
    for (const DisplayMode& r : state.refused) {
        if (r.width == mode.width && r.height == mode.height && r.bitsPerPixel == mode.bitsPerPixel)
            return false;
    }
    // A refusal matches on width, height and depth together, and a mode that passes it must still
    // have one of these depths.
    static constexpr std::int32_t kDepths[] = {8, 15, 16, 24, 32};
    if (std::find(std::begin(kDepths), std::end(kDepths), mode.bitsPerPixel) == std::end(kDepths))
        return false;
    state.mode = mode;
    state.events.push_back("mode " + std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" +
                           std::to_string(mode.bitsPerPixel));
    return true;
}

// Resetting to a zero mode is what makes CurrentMode report size 0 while the desktop is shown.
void RestoreDisplayMode() {
    state.mode = DisplayMode{};
    state.events.emplace_back("desktop");
}

// Depth 15 is always 5-5-5 and 16 is 5-6-5 unless greenBits16 is 5; every other depth, 8 included,
// gets the 8-8-8 masks with red high, or low after SetRedInLowByte(true).
DisplayFormat Format(std::int32_t bitsPerPixel) {
    if (bitsPerPixel == 15 || (bitsPerPixel == 16 && state.greenBits16 == 5)) return {0x7C00, 0x03E0, 0x001F};
    if (bitsPerPixel == 16) return {0xF800, 0x07E0, 0x001F};
    if (state.redLow) return {0x0000FF, 0x00FF00, 0xFF0000};
    return {0xFF0000, 0x00FF00, 0x0000FF};
}

void Present(const Surface& frame) {
    ++state.presents;
    // A run of presents is one entry, so the log stays small over any length of recording.
    if (state.events.empty() || state.events.back() != "present") state.events.emplace_back("present");
    // With keep at 0 nothing is stored; otherwise the oldest frame is dropped first, so at most
    // keep of the newest frames remain.
    if (state.keep == 0) return;
    if (state.frames.size() >= state.keep) state.frames.erase(state.frames.begin());
    state.frames.push_back(FrameOf(frame));
}

// Positional, so the order must follow the Host fields: PollEvents fills both pollEvents and
// takeInput, and OpenAudio through UnlockAudio come from the audio device.
constexpr Host kHost = {"headless",     TickCount,          SleepNot,   RecordMessageBox, Exit,
                        OffersBackEnd,  PollEvents,         PollEvents, ShowWindow,       ShowCursor,
                        SetDisplayMode, RestoreDisplayMode, Format,     Present,          OpenAudio,
                        CloseAudio,     LockAudio,          UnlockAudio};

}  // namespace

// The State is reset before the host is installed, so no slot ever answers from a previous run's
// state.
void Install() {
    state = State{};
    ResetKeyState();
    ResetAudio();
    InstallHost(kHost);
}

void SetClock(std::uint32_t milliseconds) { state.clock = milliseconds; }

std::uint32_t Clock() { return state.clock; }

// Down and up are reported back to back, so no poll ever sees the key held.
void PressKey(int virtualKey) {
    ReportKey(virtualKey, true);
    ReportKey(virtualKey, false);
}

// With no main window nothing is posted; Alt (VK_MENU) releases as WM_SYSKEYUP and every other key
// as WM_KEYUP.
void PostKeyUp(int virtualKey) {
    if (HWND window = MainWindow()) {
        PostMessage(window, virtualKey == VK_MENU ? WM_SYSKEYUP : WM_KEYUP, WPARAM(virtualKey), 0);
    }
}

void Deactivate() { PostFocusChange(false); }

void Activate() { PostFocusChange(true); }

const std::vector<std::string>& MessageBoxTexts() { return state.messageBoxes; }

void Withhold(const char* module) { state.withheld.emplace_back(module); }

void RefuseMode(const DisplayMode& mode) { state.refused.push_back(mode); }

void SetRedInLowByte(bool low) { state.redLow = low; }

// Any value other than 5 acts as the 5-6-5 default.
void Set16BitGreenBits(int bits) { state.greenBits16 = bits; }

std::uint64_t PresentCount() { return state.presents; }

const std::vector<Frame>& Frames() { return state.frames; }

// Trims the oldest frames at once, so KeepFrames(0) empties Frames and stops storing new ones.
void KeepFrames(std::size_t count) {
    state.keep = count;
    while (state.frames.size() > count) state.frames.erase(state.frames.begin());
}

// Rows are stepped by Pitch, not by width times bytes per pixel, so padded rows are read
// correctly.
Frame FrameOf(const Surface& surface) {
    Frame frame{surface.Width(), surface.Height(), {}};
    frame.pixels.resize(std::size_t(frame.width) * frame.height);
    const std::uint32_t bpp = BytesPerPixel(surface.Format());
    const Palette* palette = surface.AttachedPalette();
    for (std::int32_t y = 0; y < frame.height; ++y) {
        const std::uint8_t* row = surface.Pixels() + std::size_t(y) * surface.Pitch();
        for (std::int32_t x = 0; x < frame.width; ++x) {
            std::uint32_t pixel = ReadPixel(row + x * bpp, bpp);
            // One-byte pixels are palette indices and give 0 without an attached palette; wider
            // pixels are unpacked through the surface's format. The swap then turns 0x00332211
            // into 0x00112233.
            std::uint32_t colour =
                bpp == 1 ? (palette ? palette->Entries()[pixel] : 0) : UnpackPixel(surface.Format(), pixel);
            // 0x00BBGGRR to 0x00RRGGBB
            frame.pixels[std::size_t(y) * frame.width + x] =
                ((colour & 255) << 16) | (colour & 0xFF00) | ((colour >> 16) & 255);
        }
    }
    return frame;
}

const std::vector<std::string>& Events() { return state.events; }

bool WindowShown() { return state.windowShown; }

bool CursorShown() { return state.cursorShown; }

const DisplayMode& CurrentMode() { return state.mode; }

}  // namespace platform::headless
