// A value computed on its first use by whichever thread comes first, then only read.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>

namespace server {

template <typename T>
class OnceValue {
public:
    template <typename Compute>
    const T& Get(Compute compute)
    {
        if (!ready_.load(std::memory_order_acquire)) {
            std::lock_guard lock(mutex_);
            if (!ready_.load(std::memory_order_relaxed)) {
                value_ = compute();
                ready_.store(true, std::memory_order_release);
            }
        }
        return *value_;
    }

    // For tests only: no other thread may be using the value.
    void Reset()
    {
        std::lock_guard lock(mutex_);
        ready_.store(false, std::memory_order_relaxed);
        value_.reset();
    }

private:
    std::atomic<bool> ready_{false};
    std::mutex mutex_;
    std::optional<T> value_;
};

}  // namespace server
