/*
 * Records the latest SIGINT or SIGTERM in a lock-free atomic that the host polls. Each handler
 * runs once, after which that signal's default action is back in force.
 */
#include "platform/sdl/stop_signals.h"

#include <signal.h>

#include <atomic>

namespace platform::sdl {

namespace {

std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void Note(int signal) { received.store(signal); }

void Catch(int signal) {
    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void CatchStopSignals() {
    Catch(SIGINT);
    Catch(SIGTERM);
}

int StopSignal() { return received.load(); }

}  // namespace platform::sdl
