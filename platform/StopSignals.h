// The stop request of a process running in the foreground: SIGTERM or SIGINT, taken by one waiting thread.
#pragma once

namespace platform {

// Blocks the stop signals in the calling thread and in every thread it creates afterwards; call first.
void BlockStopSignals();
// Waits until a stop signal arrives and returns its number.
int WaitForStopSignal();
// Waits at most the given time; 0 when no stop signal arrived.
int WaitForStopSignal(unsigned timeoutMilliseconds);

}  // namespace platform
