/*
 * Writes a 44-byte WAVE header, then the samples, emitting every value byte by byte in
 * little-endian order so the file is the same on any host.
 */
#include "tools/wav_writer.h"

#include <cstdio>

namespace {

void Put16(std::FILE* f, std::uint32_t v) {
    std::fputc(int(v & 255), f);
    std::fputc(int((v >> 8) & 255), f);
}

void Put32(std::FILE* f, std::uint32_t v) {
    Put16(f, v & 0xFFFF);
    Put16(f, v >> 16);
}

}  // namespace

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // When fopen fails this returns false without calling the overload.
    return f && WriteWav(f, samples);
}

bool WriteWav(std::FILE* f, const std::vector<std::int16_t>& samples) {
    constexpr std::uint32_t kRate = 44100, kChannels = 2, kBytesPerFrame = kChannels * 2;
    std::uint64_t bytes = std::uint64_t(samples.size()) * 2;
    // The RIFF size field holds 36 plus the data bytes, which must fit 32 bits. The file is closed
    // here too, since this overload owns it.
    if (bytes > 0xFFFFFFFFu - 36) {
        std::fclose(f);
        return false;
    }
    std::fputs("RIFF", f);
    Put32(f, std::uint32_t(36 + bytes));
    std::fputs("WAVEfmt ", f);
    Put32(f, 16);
    Put16(f, 1);  // PCM
    Put16(f, kChannels);
    Put32(f, kRate);
    // Byte rate: 44100 × 4 = 176400.
    Put32(f, kRate * kBytesPerFrame);
    Put16(f, kBytesPerFrame);
    Put16(f, 16);
    std::fputs("data", f);
    Put32(f, std::uint32_t(bytes));
    for (std::int16_t s : samples) Put16(f, std::uint16_t(s));  // little-endian whatever the host
    bool written = !std::ferror(f);
    // fclose's result counts, so a failure while flushing buffered bytes is reported.
    return std::fclose(f) == 0 && written;
}
