// The sampler thread and the load figures the status page shows.
#include "server/ConnectionLoadStats.h"

#include "server/ConnectionList.h"

#include <chrono>

namespace server {
namespace {

// Serialises starting and stopping the sampler.
std::mutex& SamplerLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::int32_t Plus(std::int32_t value, std::int32_t added)
{
    // 32-bit counters as the page shows them; unsigned arithmetic wraps instead of overflowing.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + static_cast<std::uint32_t>(added));
}

}  // namespace

int CountOpenConnections() { return static_cast<int>(ConnectionList::Count()); }

// The lock is released while sampling, so Stop never has to wait for the connection list's lock.
// The first sample is taken at once, not after 250 ms.
void TimedStatsThread::Run()
{
    std::unique_lock lock(stopLock_);
    while (!stopping_) {
        lock.unlock();
        ConnectionLoadStats::TakeSample(CountOpenConnections());
        lock.lock();
        // The predicate is tested before waiting, so a stop requested during the sample ends the
        // loop without delay, and a spurious wake-up doesn't cause an early sample.
        stopSignal_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stopping_; });
    }
}

void TimedStatsThread::Stop()
{
    {
        std::lock_guard lock(stopLock_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
}

void ConnectionLoadStats::StartSampling()
{
    std::lock_guard lock(SamplerLock());
    if (sampler_.load() != nullptr) {
        return;
    }
    auto* sampler = new TimedStatsThread;  // the record keeps the creator's reference
    sampler->Start();
    sampler_.store(sampler);
}

void ConnectionLoadStats::StopSampling()
{
    // Held through the wait, so a concurrent StartSampling can't start a second sampler before
    // this one has ended. The sampler thread doesn't take this lock itself.
    std::lock_guard lock(SamplerLock());
    TimedStatsThread* sampler = sampler_.exchange(nullptr);
    if (sampler == nullptr) {
        return;
    }
    platform::WaitHandle ended = sampler->GetHandle();
    sampler->Stop();
    platform::WaitForHandle(ended, platform::INFINITE, false);
    // Comes last because the creator's reference keeps the object alive for Stop and the wait.
    sampler->Release();
}

bool ConnectionLoadStats::HasSampler() { return sampler_.load() != nullptr; }

void ConnectionLoadStats::TakeSample(int openConnections)
{
    // Load and store are separate steps, not one atomic increment, so two threads sampling at once
    // could lose counts.
    samples_.store(Plus(samples_.load(std::memory_order_relaxed), 1), std::memory_order_relaxed);
    if (openConnections > peak_.load(std::memory_order_relaxed)) {
        peak_.store(openConnections, std::memory_order_relaxed);
    }
    if (openConnections > 0) {
        busySamples_.store(Plus(busySamples_.load(std::memory_order_relaxed), 1), std::memory_order_relaxed);
    }
    // Samples of 0, 2 and 4 connections give 3 samples, 2 busy, total 6 and peak 4, hence 66.7
    // percent busy and an average of 2.
    connectionTotal_.store(Plus(connectionTotal_.load(std::memory_order_relaxed), openConnections),
                           std::memory_order_relaxed);
}

float ConnectionLoadStats::GetBusyPercent()
{
    // Read once, so the zero test and the division use the same value while the sampler runs on.
    std::int32_t samples = Samples();
    return samples == 0 ? 0.0f : static_cast<float>(BusySamples()) * 100.0f / static_cast<float>(samples);
}

float ConnectionLoadStats::GetAverageConnections()
{
    std::int32_t samples = Samples();
    if (BusySamples() == 0 || samples == 0) {
        return 0.0f;
    }
    return static_cast<float>(ConnectionTotal()) / static_cast<float>(samples);
}

void ConnectionLoadStats::ResetForTesting()
{
    samples_.store(0);
    busySamples_.store(0);
    connectionTotal_.store(0);
    peak_.store(0);
}

}  // namespace server
