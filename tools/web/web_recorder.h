#pragma once
// The recorder in the page: the native recorder's clock, Escape and sound, the frames of the
// chosen passes written as the native recorder writes them (into the page's memory file
// system), and the time of each pass without the host's waits for the page.
#include <string>
#include <vector>

#include "tools/recorder.h"
#include "tools/web/web_options.h"

class WebRecorder : public Recorder {
  public:
    static constexpr const char* kFolder = "/record";  // frame-NNNNN.png, tune.wav

    explicit WebRecorder(const WebOptions& options);

    bool OpenFolder();  // false when the folder can't be made
    void BeforePass(std::uint32_t pass) override;
    void AfterPass(std::uint32_t pass, const SceneState& scene, bool stepped) override;

    // {"status":..,"passes":..,"medianMs":..,"p99Ms":..,"worstMs":..,"drawMeanMs":..,"failed":..,"frames":[..]}
    std::string Report(int status) const;

  private:
    const WebOptions& web_;
    std::vector<double> passMs_;
    std::vector<std::uint32_t> written_;
    double passStart_ = 0;
    bool failed_ = false;
};
