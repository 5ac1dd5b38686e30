// The millisecond clocks over the steady clock of the standard library.
#include "platform/TickCount.h"

#include <chrono>
#include <thread>

namespace platform {

std::uint64_t MonotonicMilliseconds()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint32_t GetTickCount() { return static_cast<std::uint32_t>(MonotonicMilliseconds()); }

void SleepMilliseconds(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace platform
