#pragma once
// Reads the recorder's trace: one flat object of integers per line.
#include <map>
#include <string>
#include <vector>

using TracePass = std::map<std::string, long long>;

std::vector<TracePass> ReadTrace(const std::string& path);
