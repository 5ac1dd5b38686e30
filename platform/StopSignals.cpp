// Stop signals taken synchronously with sigwait, so no handler runs on an arbitrary thread.
#include "platform/StopSignals.h"

#include <csignal>
#include <pthread.h>

namespace platform {
namespace {

sigset_t StopSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

void BlockStopSignals()
{
    sigset_t set = StopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int WaitForStopSignal()
{
    sigset_t set = StopSet();
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {
    }
    return signal;
}

int WaitForStopSignal(unsigned timeoutMilliseconds)
{
    sigset_t set = StopSet();
    timespec timeout{static_cast<time_t>(timeoutMilliseconds / 1000),
                     static_cast<long>(timeoutMilliseconds % 1000) * 1000000L};
    int signal = sigtimedwait(&set, nullptr, &timeout);
    return signal > 0 ? signal : 0;
}

}  // namespace platform
