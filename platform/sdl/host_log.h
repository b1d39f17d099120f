#pragma once
// What the SDL host did, one line per event, for whoever watches a run from outside (the
// end-to-end tests): written only when QUORVELT_HOST_LOG names a file.
namespace platform::sdl {

void OpenHostLog();
void HostLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform::sdl
