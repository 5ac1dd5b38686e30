// The wall clock and the local calendar time, with a clock that tests can replace.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Seconds since 1970-01-01 UTC.
std::int64_t WallClockSeconds();

// Replaces the wall clock (tests); an empty function restores the system clock.
void SetWallClockForTesting(std::function<std::int64_t()> clock);

struct LocalTime {
    int year;
    int month;  // 1-12
    int day;    // 1-31
    int hour;
    int minute;
    int second;
};

// The local time of a moment, in the time zone that TZ names (read again at every call).
LocalTime ToLocalTime(std::int64_t secondsSinceEpoch);

}  // namespace platform
