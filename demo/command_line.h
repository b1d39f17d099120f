#pragma once
// The demo's command line: with no arguments it runs full screen, as it always has.
#include <string>

extern const char kDemoUsage[];

struct DemoCommandLine {
    enum class Action { kRun, kHelp, kRefuse };
    Action action = Action::kRun;
    bool window = false;
    std::string problem;  // for kRefuse: which argument, and why
};

DemoCommandLine ParseDemoCommandLine(int argc, const char* const* argv);
