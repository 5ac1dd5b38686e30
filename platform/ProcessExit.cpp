// The process exit: flushes the standard streams and leaves with _Exit, or calls the test's function.
#include "platform/ProcessExit.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

std::mutex exitLock;
ExitProcessFunction installedExit;  // guarded by exitLock

}  // namespace

void ExitProcess(int exitCode)
{
    ExitProcessFunction replacement;
    {
        std::lock_guard lock(exitLock);
        replacement = installedExit;
    }
    if (replacement) {
        replacement(exitCode);
        return;
    }
    // Other threads are still running: static destructors must not run under them, so _Exit, not exit.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

ExitProcessFunction SetExitProcessForTesting(ExitProcessFunction function)
{
    std::lock_guard lock(exitLock);
    ExitProcessFunction previous = std::move(installedExit);
    installedExit = std::move(function);
    return previous;
}

}  // namespace platform
