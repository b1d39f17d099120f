#pragma once
// Watches the demo's passes on the headless host: sets the virtual clock, presses Escape
// where asked, and writes the trace and the frames.
#include <cstdio>
#include <vector>

#include "demo/demo.h"
#include "platform/headless/headless_host.h"
#include "tools/record_options.h"
#include "tools/video_pipe.h"

class Recorder : public DemoObserver {
  public:
    explicit Recorder(const RecordOptions& options);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Creates every output before the first pass; false (with a message on stderr) when one
    // can't be written.
    bool Open();
    bool Close();  // finishes them; false when writing failed

    void BeforePass(std::uint32_t pass) override;
    void AfterPass(std::uint32_t pass, const SceneState& scene, bool stepped) override;

    std::uint32_t Passes() const { return passes_; }

  private:
    bool OpenTrace();
    bool OpenWav();
    bool CheckVideo();
    bool MakeFrameFolder();
    void FinishVideo(const std::vector<std::int16_t>& sound);
    void WriteTrace(std::uint32_t pass, const SceneState& scene, bool stepped);
    void WriteFrame(std::uint32_t pass, const platform::headless::Frame& frame);
    void RenderSound(std::uint32_t pass);
    void PipeFrame(const platform::headless::Frame& frame);
    void Progress();

    const RecordOptions& options_;
    std::FILE* trace_ = nullptr;
    std::FILE* wav_ = nullptr;
    VideoPipe video_;
    bool wantsVideo_ = false;
    bool wantsSound_ = false;
    std::uint64_t soundFrames_ = 0;
    std::uint32_t passes_ = 0;
    bool failed_ = false;  // an output was lost: the run ends at the next pass
    char progressEnd_;
};
