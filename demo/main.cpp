// The demo: full screen until Escape, or in a window with --window.
#include <cstdio>

#include "demo/command_line.h"
#include "demo/demo.h"
#include "platform/sdl/sdl_host.h"
#include "platform/window/process.h"

int main(int argc, char** argv) {
    DemoCommandLine line = ParseDemoCommandLine(argc, argv);
    if (line.action == DemoCommandLine::Action::kHelp) {
        std::fputs(kDemoUsage, stdout);
        return 0;
    }
    if (line.action == DemoCommandLine::Action::kRefuse) {
        std::fprintf(stderr, "quorvelt: %s\n%s", line.problem.c_str(), kDemoUsage);
        // Status 2 marks a refused command line, apart from RunDemo's 0 and 1.
        return 2;
    }
    // The host must be installed first, because RunDemo runs on whichever host is installed.
    platform::sdl::Install({line.window});
    platform::ExitProcess(RunDemo(nullptr));
}
