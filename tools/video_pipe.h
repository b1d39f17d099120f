#pragma once
// Turns the recorded frames and sound into an H.264/AAC MP4 with ffmpeg, when it is installed:
// frames are piped to one ffmpeg while the demo runs, then the sound is muxed in.
// The caller ignores SIGPIPE, so an ffmpeg that gave up shows as a failed write.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class VideoPipe {
  public:
    VideoPipe() = default;
    ~VideoPipe();
    VideoPipe(const VideoPipe&) = delete;
    VideoPipe& operator=(const VideoPipe&) = delete;

    static bool FfmpegInstalled();
    bool Open(const std::string& path, std::int32_t width, std::int32_t height, std::uint32_t fps);
    bool Write(const std::vector<std::uint32_t>& pixels);  // 0x00RRGGBB, top row first
    // Finishes the video and muxes the sound in; false when ffmpeg failed (see Failure()).
    bool Close(const std::vector<std::int16_t>& sound);
    // After a failed write: waits for ffmpeg, removes what it left; Failure() says how it ended.
    void Abandon();
    const std::string& Failure() const { return failure_; }

  private:
    bool Fails(const std::string& what, int status);
    void RemoveLeftovers();

    std::string path_;
    std::string videoOnly_;
    std::string sound_;
    std::FILE* ffmpeg_ = nullptr;
    std::string failure_;
};
