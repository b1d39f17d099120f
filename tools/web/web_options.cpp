/*
 * Fills WebOptions from argv taken as name and value pairs. Every value but that of --frames must
 * be one decimal number that fits 32 bits, and the first bad parameter stops parsing with a
 * message in error. KeepsFrame then answers for each pass from the kept list, or from the every-th
 * rule when the list is empty.
 */
#include "tools/web/web_options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

bool ParseNumber(const std::string& text, std::uint32_t& value) {
    // Requiring a digit first rejects what strtoull would accept: leading spaces and a sign, where
    // "-1" would wrap to a huge value.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
    // errno catches overflow of unsigned long long, *end catches trailing text.
    if (errno || *end || parsed > UINT32_MAX) return false;
    value = static_cast<std::uint32_t>(parsed);
    return true;
}

bool ParseList(const std::string& text, std::vector<std::uint32_t>& values) {
    std::size_t start = 0;
    // The <= makes an empty piece count and fail: "3,7" gives 3 and 7, while "3," or "" is
    // rejected.
    while (start <= text.size()) {
        std::size_t comma = std::min(text.find(',', start), text.size());
        std::uint32_t value = 0;
        if (!ParseNumber(text.substr(start, comma - start), value)) return false;
        values.push_back(value);
        start = comma + 1;
    }
    return true;
}

bool Take(const std::string& name, const std::string& value, WebOptions& options, std::string& error) {
    std::uint32_t number = 0;
    if (name == "--frames") {
        if (ParseList(value, options.keep)) return true;
        error = "frames: '" + value + "' is not a list of pass numbers";
        return false;
    }
    // --frames is handled first because its value is a list, not one number.
    if (!ParseNumber(value, number)) {
        error = name.substr(2) + ": '" + value + "' is not a whole number from 0 to 4294967295";
        return false;
    }
    if (name == "--record" || name == "--bench") {
        options.mode = name == "--record" ? WebMode::kRecord : WebMode::kBench;
        options.record.frames = number;
    } else if (name == "--fps" && number > 0) {
        options.record.fps = number;
    } else if (name == "--clock-start") {
        options.record.clockStart = number;
    } else if (name == "--every" && number > 0) {
        options.record.every = number;
    } else {
        error = "unknown or out-of-range parameter '" + name.substr(2) + "'";
        return false;
    }
    return true;
}

}  // namespace

bool ParseWebOptions(int argc, const char* const* argv, WebOptions& options, std::string& error) {
    for (int i = 1; i < argc; i += 2) {
        std::string name = argv[i];
        // A name without a following value is malformed.
        if (name.rfind("--", 0) != 0 || i + 1 >= argc) {
            error = "malformed parameter '" + name + "'";
            return false;
        }
        if (!Take(name, argv[i + 1], options, error)) return false;
    }
    return true;
}

bool KeepsFrame(const WebOptions& options, std::uint32_t pass) {
    // With every = 5 and no list, passes 0, 5, 10, … are kept.
    if (options.keep.empty()) return pass % options.record.every == 0;
    return std::find(options.keep.begin(), options.keep.end(), pass) != options.keep.end();
}
