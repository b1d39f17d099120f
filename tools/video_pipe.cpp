/*
 * Runs ffmpeg through the shell in two steps. Open starts one ffmpeg that reads raw frames on its
 * standard input and encodes them into a side file named after the target, and Write feeds it
 * frames. Close waits for that ffmpeg, writes the sound to a second side file, then runs another
 * ffmpeg that joins both into the target. Abandon is the other way out after a failed write. Once
 * ffmpeg has been waited for, both endings record the cause in failure_ and delete the side files.
 */
#include "tools/video_pipe.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "tools/wav_writer.h"

namespace {

// Each ' becomes '\'' (close the quote, an escaped quote, reopen), so it's becomes 'it'\''s' and
// the shell passes the name whole.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Takes a status from pclose or system, where -1 means the shell could not be started.
std::string Describe(int status) {
    if (status == -1) return "could not be run";
    if (WIFSIGNALED(status)) return "was killed by signal " + std::to_string(WTERMSIG(status));
    return "exited with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

VideoPipe::~VideoPipe() {
    if (ffmpeg_) pclose(ffmpeg_);
}

bool VideoPipe::FfmpegInstalled() { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }

bool VideoPipe::Open(const std::string& path, std::int32_t width, std::int32_t height, std::uint32_t fps) {
    path_ = path;
    videoOnly_ = path + ".video.mp4";
    sound_ = path + ".sound.wav";
    // "-i -" reads width by height frames of four bytes each from the pipe at fps frames per
    // second.
    std::string command = "ffmpeg -loglevel error -y -f rawvideo -pix_fmt bgr0 -s " + std::to_string(width) +
                          "x" + std::to_string(height) + " -r " + std::to_string(fps) +
                          " -i - -c:v libx264 -preset veryfast -crf 18 -pix_fmt yuv420p " + Quote(videoOnly_);
    ffmpeg_ = popen(command.c_str(), "w");
    if (!ffmpeg_) failure_ = "ffmpeg could not be started";
    return ffmpeg_ != nullptr;
}

bool VideoPipe::Write(const std::vector<std::uint32_t>& pixels) {
    // 0x00RRGGBB in little-endian memory is the byte order blue, green, red, unused.
    return ffmpeg_ && std::fwrite(pixels.data(), 4, pixels.size(), ffmpeg_) == pixels.size() &&
           !std::ferror(ffmpeg_);
}

bool VideoPipe::Fails(const std::string& what, int status) {
    if (status == 0) return false;
    failure_ = "ffmpeg " + Describe(status) + " " + what;
    return true;
}

void VideoPipe::RemoveLeftovers() {
    unlink(videoOnly_.c_str());
    unlink(sound_.c_str());
}

void VideoPipe::Abandon() {
    if (!ffmpeg_) return;
    int status = pclose(ffmpeg_);
    ffmpeg_ = nullptr;
    // A zero status means ffmpeg exited cleanly, yet the write still failed, so it gets its own
    // message.
    if (!Fails("while taking the frames", status)) failure_ = "ffmpeg stopped taking the frames";
    RemoveLeftovers();
}

bool VideoPipe::Close(const std::vector<std::int16_t>& sound) {
    if (!ffmpeg_) return false;
    int status = pclose(ffmpeg_);
    ffmpeg_ = nullptr;
    bool ok = !Fails("while encoding the frames", status);
    // The sound is written only when encoding succeeded.
    if (ok && !WriteWav(sound_, sound)) {
        failure_ = "cannot write " + sound_ + " for ffmpeg";
        ok = false;
    }
    std::string mux = "ffmpeg -loglevel error -y -i " + Quote(videoOnly_) + " -i " + Quote(sound_) +
                      " -c:v copy -c:a aac -b:a 192k -shortest " + Quote(path_);
    // The mux runs only while ok holds, and the side files go either way.
    ok = ok && !Fails("while adding the sound", std::system(mux.c_str()));
    RemoveLeftovers();
    return ok;
}
