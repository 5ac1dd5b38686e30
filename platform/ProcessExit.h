// Ending the process at once with an exit code, behind a function that tests replace.
#pragma once

#include <functional>

namespace platform {

// Ends the process now with the exit code: open connections are not waited for and no destructor runs, so a
// service manager sees the failure and can start the server afresh. Returns only when a test replaced it.
void ExitProcess(int exitCode);

// Replaces what ExitProcess does (tests record the code and return); an empty function restores the real
// exit. Answers the previous function.
using ExitProcessFunction = std::function<void(int exitCode)>;
ExitProcessFunction SetExitProcessForTesting(ExitProcessFunction function);

}  // namespace platform
