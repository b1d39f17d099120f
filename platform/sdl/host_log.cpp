#include "platform/sdl/host_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace platform::sdl {

namespace {
std::FILE* logFile = nullptr;
}  // namespace

void OpenHostLog() {
    const char* path = std::getenv("QUORVELT_HOST_LOG");
    if (!logFile && path && *path) logFile = std::fopen(path, "w");
}

void HostLog(const char* format, ...) {
    if (!logFile) return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(logFile, format, arguments);
    va_end(arguments);
    std::fputc('\n', logFile);
    std::fflush(logFile);  // read while the process runs, and after it ends by any way
}

}  // namespace platform::sdl
