#include "platform/window/process.h"

#include <cstdlib>

#include "platform/host/host.h"

namespace platform {

namespace {
int instanceTag;  // any stable address serves as the executable's instance
}  // namespace

Instance GetModuleHandle() { return &instanceTag; }

void ExitProcess(int status) {
    CurrentHost().exitProcess(status);
    std::_Exit(status);  // hosts never return here; the type system cannot know
}

int MessageBox(void*, const char* text, const char* caption, std::uint32_t) {
    CurrentHost().messageBox(text, caption);
    return IDOK;
}

}  // namespace platform
