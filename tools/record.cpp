// quorvelt-record: runs the demo's own start-up, loop and shutdown on the headless host,
// with a virtual clock, and writes what happened.
#include <csignal>
#include <cstdio>

#include "demo/demo.h"
#include "platform/headless/headless_host.h"
#include "tools/record_options.h"
#include "tools/recorder.h"

int main(int argc, char** argv) {
    RecordCommandLine line = ParseRecordCommandLine(argc, argv);
    if (line.action == RecordCommandLine::Action::kHelp) {
        std::fputs(kRecordUsage, stdout);
        return 0;
    }
    if (line.action == RecordCommandLine::Action::kRefuse) {
        std::fprintf(stderr, "quorvelt-record: %s\n%s", line.problem.c_str(), kRecordUsage);
        return 2;
    }
    // An ffmpeg that gave up must show as a failed write we can report, not end us silently.
    std::signal(SIGPIPE, SIG_IGN);
    const RecordOptions& options = line.options;
    platform::headless::Install();
    platform::headless::KeepFrames(0);  // the recorder reads the back buffer itself
    platform::headless::SetClock(options.clockStart);
    Recorder recorder(options);
    if (!recorder.Open()) return 1;
    int status = RunDemo(&recorder);
    bool written = recorder.Close();
    std::fprintf(stderr, "quorvelt-record: %u passes recorded, demo exit status %d\n", recorder.Passes(),
                 status);
    return written ? status : 1;
}
