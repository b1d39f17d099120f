/*
 * Turns each trace line into one map from quoted keys to integers; a line with no quotes still
 * adds an empty map.
 */
#include "tests/tools/trace_file.h"

#include <fstream>

std::vector<TracePass> ReadTrace(const std::string& path) {
    std::vector<TracePass> passes;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        TracePass pass;
        for (std::size_t at = line.find('"'); at != std::string::npos; at = line.find('"', at)) {
            std::size_t close = line.find('"', at + 1);
            // close + 2 skips the closing quote and the colon, so "a":12 stores 12 under a.
            pass[line.substr(at + 1, close - at - 1)] = std::stoll(line.substr(close + 2));
            at = line.find_first_of(",}", close);
        }
        passes.push_back(pass);
    }
    return passes;
}
