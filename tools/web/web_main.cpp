// The demo in a web page: real time with sound by default; the page's parameters select the
// recorder's virtual clock (web_options.h). The one frame loop, RunDemo, runs unchanged.
#include <string>

#include "demo/demo.h"
#include "platform/headless/headless_host.h"
#include "platform/web/web_calls.h"
#include "platform/web/web_host.h"
#include "platform/window/process.h"
#include "tools/web/web_options.h"
#include "tools/web/web_recorder.h"

namespace {

int Record(const WebOptions& options) {
    platform::web::Install(platform::web::Clock::kVirtual);
    platform::headless::SetClock(options.record.clockStart);
    // Timed passes keep the page: no task of the browser's runs between them.
    platform::web::SetVirtualFlipYields(options.mode == WebMode::kRecord);
    WebRecorder recorder(options);
    if (!recorder.OpenFolder() || !recorder.Open()) return 1;
    int status = RunDemo(&recorder);
    bool written = recorder.Close();
    quorvelt_web_report(recorder.Report(written ? status : 1).c_str());
    return written ? status : 1;
}

}  // namespace

int main(int argc, char** argv) {
    WebOptions options;
    std::string error;
    if (!ParseWebOptions(argc, argv, options, error)) {
        platform::web::Install(platform::web::Clock::kReal);
        platform::MessageBox(nullptr, ("The page's parameters: " + error).c_str(), "Error",
                             platform::MB_ICONERROR);
        platform::ExitProcess(2);
    }
    if (options.mode != WebMode::kPlay) {
        if (options.mode == WebMode::kRecord)
            options.record.wav = std::string(WebRecorder::kFolder) + "/tune.wav";
        platform::ExitProcess(Record(options));
    }
    platform::web::Install(platform::web::Clock::kReal);
    platform::ExitProcess(RunDemo(nullptr));
}
