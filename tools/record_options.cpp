/*
 * Turns the recorder's arguments into RecordOptions. Arguments are read strictly as name and value
 * pairs, except --help or -h, which wins when it comes before any bad pair. Text options store a
 * file name. Count options go through ParseNumber and a lower bound from kCounts. Parsing stops at
 * the first bad pair, with its reason in problem. After all pairs, --frames must be set and at
 * least one output must be named.
 */
#include "tools/record_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

const char kRecordUsage[] =
    "usage: quorvelt-record --frames N [--fps F] [--clock-start MS] [--escape-at K]\n"
    "                       [--trace FILE] [--out DIR [--every K]] [--wav FILE] [--mp4 FILE]\n"
    "       quorvelt-record --help\n"
    "Runs the demo on a virtual clock for N passes and writes at least one of the trace,\n"
    "the PNG frames, the WAV sound or the MP4 clip (through ffmpeg).\n";

namespace {

using Action = RecordCommandLine::Action;

// Accepts only unsigned decimal text that is used up entirely and fits 32 bits. The explicit sign
// checks matter because strtoull would accept "-1" and negate it. So "12" is taken, while "12x",
// "+3", "-1", "" and "4294967296" are refused.
bool ParseNumber(const char* text, std::uint64_t& value) {
    errno = 0;
    char* end = nullptr;
    unsigned long long parsed = std::strtoull(text, &end, 10);
    if (errno || end == text || *end || text[0] == '-' || text[0] == '+' || parsed > UINT32_MAX) return false;
    value = parsed;
    return true;
}

std::string* TextOption(const std::string& name, RecordOptions& options) {
    if (name == "--trace") return &options.trace;
    if (name == "--out") return &options.out;
    if (name == "--wav") return &options.wav;
    if (name == "--mp4") return &options.mp4;
    return nullptr;
}

struct CountOption {
    const char* name;
    std::uint32_t least;  // smallest value that makes sense
};
// The counts that set a rate or a step (--frames, --fps, --every) must be at least 1, so the
// recorder's divisions by fps and every never see zero. A clock start or an escape pass may be 0.
constexpr CountOption kCounts[] = {
    {"--frames", 1}, {"--fps", 1}, {"--clock-start", 0}, {"--escape-at", 0}, {"--every", 1}};

// Any name not matched earlier is stored as every, so this must only be called with a name from
// kCounts.
void StoreCount(const std::string& name, std::uint32_t n, RecordOptions& options) {
    if (name == "--frames")
        options.frames = n;
    else if (name == "--fps")
        options.fps = n;
    else if (name == "--clock-start")
        options.clockStart = n;
    else if (name == "--escape-at")
        options.escapeAt = n;
    else
        options.every = n;
}

// Empty when the option and its value were taken; otherwise why not.
std::string TakeOption(const std::string& name, const char* value, RecordOptions& options) {
    if (std::string* text = TextOption(name, options)) {
        // An empty value is refused as well as a missing one, so a text option can never be set to
        // the empty string that means "not asked for".
        if (!value || !*value) return name + ": needs a file name";
        *text = value;
        return "";
    }
    for (const CountOption& count : kCounts) {
        if (name != count.name) continue;
        std::uint64_t number = 0;
        if (!value) return name + ": needs a number";
        if (!ParseNumber(value, number))
            return name + ": '" + value + "' is not a whole number from 0 to 4294967295";
        if (number < count.least) return name + ": must be at least " + std::to_string(count.least);
        StoreCount(name, static_cast<std::uint32_t>(number), options);
        return "";
    }
    return "unknown option '" + name + "'";
}

bool WritesSomething(const RecordOptions& options) {
    return !options.trace.empty() || !options.out.empty() || !options.wav.empty() || !options.mp4.empty();
}

}  // namespace

RecordCommandLine ParseRecordCommandLine(int argc, const char* const* argv) {
    RecordCommandLine line;
    // The step of two means the word after a name is always its value, even when it looks like an
    // option. "--trace --out" sets trace to "--out", and a --help in value position is not seen.
    for (int i = 1; i < argc; i += 2) {
        std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            line.action = Action::kHelp;
            return line;
        }
        std::string problem = TakeOption(name, i + 1 < argc ? argv[i + 1] : nullptr, line.options);
        if (!problem.empty()) {
            line.action = Action::kRefuse;
            line.problem = problem;
            return line;
        }
    }
    // frames defaults to 0, so leaving out --frames is what triggers this refusal.
    if (line.options.frames == 0)
        line.problem = "--frames: how many passes to record is required";
    else if (!WritesSomething(line.options))
        line.problem = "nothing to write: give --trace, --out, --wav or --mp4";
    if (!line.problem.empty()) line.action = Action::kRefuse;
    return line;
}
