// The demo: no command line, no configuration; runs until Escape.
#include "demo/demo.h"
#include "platform/window/process.h"
#include "platform/sdl/sdl_host.h"

int main() {
    platform::sdl::Install();
    platform::ExitProcess(RunDemo(nullptr));
}
