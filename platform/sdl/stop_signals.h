#pragma once
// Ctrl+C (SIGINT) and SIGTERM as a request to end: the handler only notes the signal, and the
// host turns the note into the demo's own way out, so the ordinary shutdown runs.
namespace platform::sdl {

// A second signal of either kind ends the process at once, in case the orderly way is stuck.
void CatchStopSignals();
int StopSignal();  // the signal that asked to end, or 0

}  // namespace platform::sdl
