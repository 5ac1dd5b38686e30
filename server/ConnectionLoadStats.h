// The sampled connection load: four samples a second of the open-connection count while request logging is on.
#pragma once

#include "foundation/Thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace server {

// The number of listed connections, read under the connection list's lock.
int CountOpenConnections();

// The sampler: takes a sample every 250 ms until it is stopped (the server itself never stops it).
class TimedStatsThread : public foundation::Thread {
public:
    void Stop();

protected:
    void Run() override;

private:
    std::mutex stopLock_;
    std::condition_variable stopSignal_;
    bool stopping_ = false;  // guarded by stopLock_
};

// One process-wide record. Only the sampler writes the counts; readers take each as one whole value.
class ConnectionLoadStats {
public:
    // Starts the sampler once; later calls do nothing.
    static void StartSampling();
    // Ends the sampler and waits for it (shutdown and tests); the counts stay.
    static void StopSampling();
    static bool HasSampler();

    // One sample of the given open-connection count.
    static void TakeSample(int openConnections);

    // Busy samples × 100 / samples, 0 without samples.
    static float GetBusyPercent();
    // Connection total / samples, 0 without busy samples.
    static float GetAverageConnections();

    static std::int32_t Samples() { return samples_.load(std::memory_order_relaxed); }
    static std::int32_t BusySamples() { return busySamples_.load(std::memory_order_relaxed); }
    static std::int32_t ConnectionTotal() { return connectionTotal_.load(std::memory_order_relaxed); }
    static std::int32_t Peak() { return peak_.load(std::memory_order_relaxed); }

    // Zero counts (tests only; no sampler may be running).
    static void ResetForTesting();

private:
    static inline std::atomic<std::int32_t> samples_{0};
    static inline std::atomic<std::int32_t> busySamples_{0};
    static inline std::atomic<std::int32_t> connectionTotal_{0};
    static inline std::atomic<std::int32_t> peak_{0};
    static inline std::atomic<TimedStatsThread*> sampler_{nullptr};
};

}  // namespace server
