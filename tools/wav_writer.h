#pragma once
// Writes interleaved 16-bit stereo samples at 44,100 Hz as a RIFF WAVE file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples);
// Into a file opened for writing beforehand, which it closes.
bool WriteWav(std::FILE* file, const std::vector<std::int16_t>& samples);
