/*
 * Provides the default Host that is current until InstallHost replaces it: every slot holds a stub
 * that does nothing, reports 0, or refuses, so platform calls made before a host exists still
 * return. Only an installed table's address is kept, so the table must outlive its use.
 */
#include "platform/host/host.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/error.h"

namespace platform {

namespace {

// Until a host is installed the platform runs on nothing: a clock at 0, no back ends.
std::uint32_t NoTicks() { return 0; }
void NoSleep(std::uint32_t) {}
void PrintBox(const char* text, const char* caption) { std::fprintf(stderr, "%s: %s\n", caption, text); }
[[noreturn]] void Exit(int status) { std::exit(status); }
// Every back end is refused with a reason, so LoadLibrary fails for every module until a real host
// is installed.
bool NoBackEnds(const char*) { return Fail("host: no host installed"); }
void NoEvents() {}
void NoWindow(bool, const char*) {}
void NoCursor(bool) {}
bool NoModes(const DisplayMode&) { return false; }
void NoRestore() {}
// The same 8-8-8 layout, with red in the high byte, is returned whatever depth is asked for.
DisplayFormat NoFormat(std::int32_t) { return {0x00FF0000, 0x0000FF00, 0x000000FF}; }
void NoPresent(const Surface&) {}
bool NoAudio(AudioPull, void*) { return false; }
void NoAudioCall() {}

// NoEvents fills both the pollEvents and takeInput slots; NoAudioCall fills closeAudio, lockAudio
// and unlockAudio.
constexpr Host kNoHost = {"none",   NoTicks,   NoSleep,  PrintBox,    Exit,        NoBackEnds,
                          NoEvents, NoEvents,  NoWindow, NoCursor,    NoModes,     NoRestore,
                          NoFormat, NoPresent, NoAudio,  NoAudioCall, NoAudioCall, NoAudioCall};
const Host* current = &kNoHost;

}  // namespace

// The address is stored, not a copy.
void InstallHost(const Host& host) { current = &host; }

const Host& CurrentHost() { return *current; }

}  // namespace platform
