// The wall clock and the local calendar time, with a clock that tests can replace.
#include "platform/Clock.h"

#include <ctime>
#include <mutex>

namespace platform {
namespace {

std::mutex clockLock;
std::function<std::int64_t()> testClock;

}  // namespace

std::int64_t WallClockSeconds()
{
    {
        std::lock_guard lock(clockLock);
        if (testClock) {
            return testClock();
        }
    }
    return static_cast<std::int64_t>(std::time(nullptr));
}

void SetWallClockForTesting(std::function<std::int64_t()> clock)
{
    std::lock_guard lock(clockLock);
    testClock = std::move(clock);
}

LocalTime ToLocalTime(std::int64_t secondsSinceEpoch)
{
    ::tzset();
    const auto moment = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    ::localtime_r(&moment, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace platform
