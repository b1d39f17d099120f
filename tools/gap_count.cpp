// quorvelt-gap-count: counts the silent gaps in captured 16-bit stereo sound at 44,100 Hz
// (raw little-endian samples, or a WAV file). A gap is a run of exact digital silence of at
// least --min-ms milliseconds between the first and the last sound: what an output device
// plays when its feeder falls behind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kRate = 44100;

// Only silent runs of at least the minimum length are counted; silentFrames sums just those runs,
// and longestFrames and longestAt describe the longest of them.
struct Gaps {
    std::uint32_t count = 0;
    std::uint64_t silentFrames = 0;
    std::uint64_t longestFrames = 0;
    std::uint64_t longestAt = 0;  // frames from the first sound
};

// Reads everything, from stdin for "-", drops a fixed 44 bytes when the data starts with RIFF and
// joins byte pairs little-endian, e.g. 0xFF 0xFF becomes -1; an odd last byte is ignored and empty
// input still succeeds with no samples.
bool ReadAll(const char* path, std::vector<std::int16_t>& samples) {
    std::FILE* file = std::strcmp(path, "-") == 0 ? stdin : std::fopen(path, "rb");
    if (!file) return false;
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    if (file != stdin) std::fclose(file);
    std::size_t start = bytes.size() >= 44 && std::memcmp(bytes.data(), "RIFF", 4) == 0 ? 44 : 0;
    samples.resize((bytes.size() - start) / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        auto value = static_cast<std::uint16_t>(bytes[start + 2 * i] | (bytes[start + 2 * i + 1] << 8));
        samples[i] = static_cast<std::int16_t>(value);
    }
    return true;
}

// A frame is a left and right sample pair, silent only when both are exactly 0. Silence before the
// first and after the last sound is trimmed first, so it never counts as a gap, and an all-silent
// input gives none.
Gaps Count(const std::vector<std::int16_t>& samples, std::uint64_t minFrames) {
    std::size_t frames = samples.size() / 2;
    auto silent = [&](std::size_t f) { return samples[2 * f] == 0 && samples[2 * f + 1] == 0; };
    std::size_t first = 0, last = frames;
    while (first < frames && silent(first)) ++first;
    while (last > first && silent(last - 1)) --last;
    Gaps gaps;
    for (std::size_t f = first; f < last;) {
        if (!silent(f)) {
            ++f;
            continue;
        }
        std::size_t end = f;
        while (end < last && silent(end)) ++end;
        if (end - f >= minFrames) {
            ++gaps.count;
            gaps.silentFrames += end - f;
            // Strictly greater keeps the earliest of equally long gaps.
            if (end - f > gaps.longestFrames) {
                gaps.longestFrames = end - f;
                gaps.longestAt = f - first;
            }
        }
        f = end;
    }
    return gaps;
}

// E.g. 441 frames give 10 ms.
double Ms(std::uint64_t frames) { return double(frames) * 1000.0 / kRate; }

}  // namespace

int main(int argc, char** argv) {
    double minMs = 3;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--min-ms") == 0 && i + 1 < argc) {
            // A value atof cannot read becomes 0 and is rejected below with the usage line.
            minMs = std::atof(argv[++i]);
        } else if (!path) {
            path = argv[i];
        } else {
            // A second file name is an error: clearing path makes the check below print the usage.
            path = nullptr;
            break;
        }
    }
    if (!path || minMs <= 0) {
        std::fprintf(stderr, "usage: quorvelt-gap-count [--min-ms N] FILE|-\n");
        return 2;
    }
    std::vector<std::int16_t> samples;
    if (!ReadAll(path, samples)) {
        std::fprintf(stderr, "quorvelt-gap-count: cannot read %s\n", path);
        return 1;
    }
    // Milliseconds to whole frames, truncated: the default 3 ms gives 132.3, so 132 frames.
    Gaps gaps = Count(samples, static_cast<std::uint64_t>(minMs * kRate / 1000));
    // seconds covers the whole capture, including the trimmed silence at both ends.
    std::printf(
        "{\"seconds\": %.2f, \"gaps\": %u, \"silent_ms\": %.1f, \"longest_ms\": %.1f, \"longest_at_s\": "
        "%.2f}\n",
        Ms(samples.size() / 2) / 1000.0, gaps.count, Ms(gaps.silentFrames), Ms(gaps.longestFrames),
        Ms(gaps.longestAt) / 1000.0);
    return 0;
}
