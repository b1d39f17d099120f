#include "tools/record_options.h"

#include <cerrno>
#include <cstdlib>

const char kRecordUsage[] =
    "usage: quorvelt-record --frames N [--fps F] [--clock-start MS] [--escape-at K]\n"
    "                       [--trace FILE] [--out DIR [--every K]] [--wav FILE] [--mp4 FILE]\n";

namespace {

bool ParseNumber(const char* text, std::uint64_t& value) {
    errno = 0;
    char* end = nullptr;
    unsigned long long parsed = std::strtoull(text, &end, 10);
    if (errno || end == text || *end || text[0] == '-' || parsed > UINT32_MAX) return false;
    value = parsed;
    return true;
}

bool ParseText(const std::string& name, const char* value, RecordOptions& options) {
    if (name == "--trace") options.trace = value;
    else if (name == "--out") options.out = value;
    else if (name == "--wav") options.wav = value;
    else if (name == "--mp4") options.mp4 = value;
    else return false;
    return true;
}

bool ParseCount(const std::string& name, std::uint64_t number, RecordOptions& options) {
    auto n = static_cast<std::uint32_t>(number);
    if (name == "--frames") options.frames = n;
    else if (name == "--fps" && n > 0) options.fps = n;
    else if (name == "--clock-start") options.clockStart = n;
    else if (name == "--escape-at") options.escapeAt = n;
    else if (name == "--every" && n > 0) options.every = n;
    else return false;
    return true;
}

}  // namespace

bool ParseRecordOptions(int argc, char** argv, RecordOptions& options) {
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc) return false;
        std::string name = argv[i];
        std::uint64_t number = 0;
        if (ParseText(name, argv[i + 1], options)) continue;
        if (!ParseNumber(argv[i + 1], number) || !ParseCount(name, number, options)) return false;
    }
    bool writesSomething = !options.trace.empty() || !options.out.empty() || !options.wav.empty() || !options.mp4.empty();
    return options.frames > 0 && writesSomething;
}
