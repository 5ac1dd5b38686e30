// The millisecond clocks: a 64-bit monotonic count and the 32-bit tick count that wraps after 49.7 days.
#pragma once

#include <cstdint>

namespace platform {

std::uint64_t MonotonicMilliseconds();
std::uint32_t GetTickCount();

// Replaces the source of GetTickCount (tests that step time by hand); null restores the clock.
void SetTickCountForTesting(std::uint32_t (*source)());

void SleepMilliseconds(std::uint32_t milliseconds);

}  // namespace platform
