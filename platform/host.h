#pragma once
// The seam to the operating system: a table of the few things only a host can do.
// Every host fills every slot; the rest of the platform layer is host-independent.
#include <cstdint>

namespace platform {

struct Host {
    const char* name;
    std::uint32_t (*tickCount)();              // milliseconds since an arbitrary start, wraps at 2^32
    void (*sleep)(std::uint32_t milliseconds);
    void (*pollEvents)();                      // turns pending host events into messages and key states
    void (*messageBox)(const char* text, const char* caption);  // waits for the user where there is one
    [[noreturn]] void (*exitProcess)(int status);
};

void InstallHost(const Host& host);
const Host& CurrentHost();

}  // namespace platform
