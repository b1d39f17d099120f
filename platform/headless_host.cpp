/*
 * Implements a smaller headless host: a State with the driver-set clock and recorded message
 * boxes, a six-slot Host table, and key injection through the shared key state. Install resets
 * both the State and the key state before installing the table.
 */
#include "platform/headless_host.h"

#include <cstdio>
#include <cstdlib>

#include "platform/host.h"
#include "platform/key_state.h"

namespace platform::headless {

namespace {

struct State {
    std::uint32_t clock = 0;
    std::vector<std::string> messageBoxes;
};
State state;

std::uint32_t TickCount() { return state.clock; }

void SleepNot(std::uint32_t) {}

void PollEvents() {}

void RecordMessageBox(const char* text, const char* caption) {
    state.messageBoxes.emplace_back(text);
    std::fprintf(stderr, "[message box] %s: %s\n", caption, text);
}

[[noreturn]] void Exit(int status) {
    std::fflush(nullptr);
    std::exit(status);
}

// Positional, in the field order of platform/host.h, where pollEvents comes before messageBox.
constexpr Host kHost = {"headless", TickCount, SleepNot, PollEvents, RecordMessageBox, Exit};

}  // namespace

void Install() {
    state = State{};
    ResetKeyState();
    InstallHost(kHost);
}

void SetClock(std::uint32_t milliseconds) { state.clock = milliseconds; }

std::uint32_t Clock() { return state.clock; }

// Both reports happen at once, so no poll sees the key down.
void PressKey(int virtualKey) {
    ReportKey(virtualKey, true);
    ReportKey(virtualKey, false);
}

const std::vector<std::string>& MessageBoxTexts() { return state.messageBoxes; }

}  // namespace platform::headless
