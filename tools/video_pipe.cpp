#include "tools/video_pipe.h"

#include <unistd.h>

#include <cstdlib>

#include "tools/wav_writer.h"

namespace {

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

VideoPipe::~VideoPipe() {
    if (ffmpeg_) pclose(ffmpeg_);
}

bool VideoPipe::FfmpegInstalled() { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }

bool VideoPipe::Open(const std::string& path, std::int32_t width, std::int32_t height, std::uint32_t fps) {
    path_ = path;
    videoOnly_ = path + ".video.mp4";
    std::string command = "ffmpeg -loglevel error -y -f rawvideo -pix_fmt bgr0 -s " + std::to_string(width) + "x" +
                          std::to_string(height) + " -r " + std::to_string(fps) +
                          " -i - -c:v libx264 -preset veryfast -crf 18 -pix_fmt yuv420p " + Quote(videoOnly_);
    ffmpeg_ = popen(command.c_str(), "w");
    return ffmpeg_ != nullptr;
}

bool VideoPipe::Write(const std::vector<std::uint32_t>& pixels) {
    // 0x00RRGGBB in little-endian memory is the byte order blue, green, red, unused.
    return ffmpeg_ && std::fwrite(pixels.data(), 4, pixels.size(), ffmpeg_) == pixels.size();
}

bool VideoPipe::Close(const std::vector<std::int16_t>& sound) {
    if (!ffmpeg_) return false;
    bool ok = pclose(ffmpeg_) == 0;
    ffmpeg_ = nullptr;
    std::string wav = path_ + ".sound.wav";
    ok = ok && WriteWav(wav, sound);
    std::string mux = "ffmpeg -loglevel error -y -i " + Quote(videoOnly_) + " -i " + Quote(wav) +
                      " -c:v copy -c:a aac -b:a 192k -shortest " + Quote(path_);
    ok = ok && std::system(mux.c_str()) == 0;
    unlink(videoOnly_.c_str());
    unlink(wav.c_str());
    return ok;
}
