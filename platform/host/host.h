#pragma once
// The seam to the operating system: a table of the few things only a host can do.
// Every host fills every slot; the rest of the platform layer is host-independent.
#include <cstdint>

namespace platform {

class Surface;

// 44,100 Hz stereo signed 16-bit frames, pulled by the host on its own schedule.
constexpr std::uint32_t kOutputRate = 44100;
using AudioPull = void (*)(std::int16_t* frames, std::uint32_t frameCount, void* user);

struct DisplayMode {
    std::int32_t width;
    std::int32_t height;
    std::int32_t bitsPerPixel;
};

// How the host lays out pixels of a given depth on its display.
struct DisplayFormat {
    std::uint32_t redMask;
    std::uint32_t greenMask;
    std::uint32_t blueMask;
};

struct Host {
    const char* name;

    // Kernel services.
    std::uint32_t (*tickCount)();  // milliseconds since an arbitrary start, wraps at 2^32
    void (*sleep)(std::uint32_t milliseconds);
    void (*messageBox)(const char* text, const char* caption);  // waits for the user where there is one
    void (*exitProcess)(int status);                            // never returns

    // Which run-time-bound back ends ("DDRAW.DLL", "DINPUT.DLL", "DSOUND.DLL") the host offers.
    // A refusal leaves its reason in LastError().
    bool (*offersBackEnd)(const char* module);

    // Window system. pollEvents turns pending host events into window messages and key states;
    // takeInput does the same where the asynchronous key state is read, so no key waits for a pump.
    void (*pollEvents)();
    void (*takeInput)();
    void (*showWindow)(bool visible, const char* title);
    void (*showCursor)(bool visible);

    // Display: exclusive modes, and the presentation of a finished frame.
    bool (*setDisplayMode)(const DisplayMode& mode);  // false: the mode is refused
    void (*restoreDisplayMode)();                     // back to the desktop
    DisplayFormat (*displayFormat)(std::int32_t bitsPerPixel);
    void (*present)(const Surface& frame);  // waits for the vertical blank where the host can

    // Audio output; the pull callback runs on the host's own schedule (SDL: its audio thread).
    bool (*openAudio)(AudioPull pull, void* user);  // false when no device can be opened
    void (*closeAudio)();
    void (*lockAudio)();  // excludes the pull while the main thread changes shared state
    void (*unlockAudio)();
};

void InstallHost(const Host& host);
const Host& CurrentHost();

}  // namespace platform
