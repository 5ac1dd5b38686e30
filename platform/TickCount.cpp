// The millisecond clocks over the steady clock of the standard library.
#include "platform/TickCount.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {

// Derives both clocks from the steady clock, so changes to the wall time do not move them, and
// lets a test function stand in for the 32-bit count only.
std::uint64_t MonotonicMilliseconds()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

namespace {

std::atomic<std::uint32_t (*)()> tickSource{nullptr};

}  // namespace

std::uint32_t GetTickCount()
{
    if (auto* source = tickSource.load(std::memory_order_acquire)) {
        return source();
    }
    // Keeps the low 32 bits: 4294967297 ms gives 1.
    return static_cast<std::uint32_t>(MonotonicMilliseconds());
}

void SetTickCountForTesting(std::uint32_t (*source)()) { tickSource.store(source, std::memory_order_release); }

void SleepMilliseconds(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace platform
