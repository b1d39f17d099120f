#pragma once
// A real host without a screen or sound card: its clock is set by the driver, sleeping
// returns at once, message boxes are recorded (and printed on stderr), keys are injected.
// The recorder, the benchmarks and the tests run on it.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::headless {

void Install();  // installs the host with a fresh state, clock at 0

void SetClock(std::uint32_t milliseconds);
std::uint32_t Clock();

void PressKey(int virtualKey);  // a complete press: down, then up

const std::vector<std::string>& MessageBoxTexts();

}  // namespace platform::headless
