#pragma once
// The recorder's command line.
#include <cstdint>
#include <string>

struct RecordOptions {
    std::uint32_t frames = 0;
    std::uint32_t fps = 60;
    std::uint32_t clockStart = 1000000;
    std::int64_t escapeAt = -1;  // -1: only after the last frame
    std::string trace;           // JSON Lines, one object per pass
    std::string out;             // folder for PNG frames
    std::uint32_t every = 1;     // write every k-th frame
    std::string wav;
    std::string mp4;
};

extern const char kRecordUsage[];

struct RecordCommandLine {
    enum class Action { kRun, kHelp, kRefuse };
    Action action = Action::kRun;
    RecordOptions options;
    std::string problem;  // for kRefuse: which argument, and why
};

// Refuses unknown options, missing or malformed values, no frames and nothing to write.
RecordCommandLine ParseRecordCommandLine(int argc, const char* const* argv);
