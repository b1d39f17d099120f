#pragma once
// The page's parameters, handed over by the page as "--name value" pairs:
//   (none)                      the demo in real time, with sound
//   record=N                    N passes on the recorder's virtual clock; frames and sound kept
//   bench=N                     N passes on the virtual clock, each pass timed; the page waits
//                               until they are done
//   fps=F, clock-start=MS       the virtual clock, as the recorder takes them
//   frames=P,Q,...  every=K     which passes' frames a recording keeps (default: every pass)
#include <cstdint>
#include <string>
#include <vector>

#include "tools/record_options.h"

enum class WebMode { kPlay, kRecord, kBench };

struct WebOptions {
    WebMode mode = WebMode::kPlay;
    RecordOptions record;             // frames = passes to run; the clock
    std::vector<std::uint32_t> keep;  // passes whose frames are kept; empty: every `every`-th
};

// False, with the reason in `error`, for unknown names and malformed numbers.
bool ParseWebOptions(int argc, const char* const* argv, WebOptions& options, std::string& error);

// Whether a recording keeps the frame of that pass.
bool KeepsFrame(const WebOptions& options, std::uint32_t pass);
