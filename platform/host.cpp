#include "platform/host.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// Until a host is installed the platform runs on nothing: a clock at 0 and no events.
std::uint32_t NoTicks() { return 0; }
void NoSleep(std::uint32_t) {}
void NoEvents() {}
void PrintBox(const char* text, const char* caption) { std::fprintf(stderr, "%s: %s\n", caption, text); }
[[noreturn]] void Exit(int status) { std::exit(status); }

constexpr Host kNoHost = {"none", NoTicks, NoSleep, NoEvents, PrintBox, Exit};
const Host* current = &kNoHost;

}  // namespace

void InstallHost(const Host& host) { current = &host; }

const Host& CurrentHost() { return *current; }

}  // namespace platform
