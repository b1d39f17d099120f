#pragma once
// Writes interleaved 16-bit stereo samples at 44,100 Hz as a RIFF WAVE file.
#include <cstdint>
#include <string>
#include <vector>

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples);
