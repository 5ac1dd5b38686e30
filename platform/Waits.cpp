// Waitable objects over a mutex and a condition variable, with per-thread queues of asynchronous calls.
#include "platform/Waits.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform {

// Implements events and alertable waits with two cooperating classes. Waitable holds a signalled
// flag that waiters watch through a condition variable, while AsyncCallQueue holds the calls
// queued for one thread and remembers the object that thread is waiting on. Pushing a call marks
// the queue pending and nudges that object, so the sleeping thread wakes, sees the mark and runs
// its calls itself. WaitForHandle ties the two together.
class Waitable {
public:
    explicit Waitable(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}

    void Set()
    {
        {
            std::lock_guard lock(mutex_);
            signalled_ = true;
        }
        changed_.notify_all();
    }

    void Reset()
    {
        std::lock_guard lock(mutex_);
        signalled_ = false;
    }

    // Wakes waiters so that they look at their thread's asynchronous-call queue.
    void Nudge()
    {
        // The pending mark is set outside this mutex. Taking it here keeps the nudge from falling
        // between a waiter's check and its sleep, where it would be lost.
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }

    // Waits until signalled, until the time runs out or, when interrupted is given, until it answers true.
    std::uint32_t Wait(std::uint32_t timeoutMilliseconds, const std::function<bool()>& interrupted)
    {
        std::unique_lock lock(mutex_);
        auto ready = [&] { return signalled_ || (interrupted && interrupted()); };
        bool done;
        if (timeoutMilliseconds == INFINITE) {
            changed_.wait(lock, ready);
            done = true;
        } else {
            done = changed_.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds), ready);
        }
        if (!done) {
            return WAIT_TIMEOUT;
        }
        // A signal wins over pending calls: if both are present, the wait reports the object and
        // the calls stay queued.
        if (!signalled_) {
            return WAIT_IO_COMPLETION;
        }
        // Clearing the flag under the same lock lets just one waiter consume an auto-reset signal.
        if (!manualReset_) {
            signalled_ = false;
        }
        return WAIT_OBJECT_0;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    const bool manualReset_;
    bool signalled_;
};

class AsyncCallQueue {
public:
    void Push(std::function<void()> call)
    {
        std::shared_ptr<Waitable> waiting;
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(std::move(call));
            pending_ = true;
            waiting = waitingOn_.lock();
        }
        // Nudging after the queue's mutex is released avoids holding both locks; the shared
        // pointer keeps the object alive until then.
        if (waiting) {
            waiting->Nudge();
        }
    }

    bool Pending() const { return pending_; }

    void BeginWait(const WaitHandle& handle)
    {
        std::lock_guard lock(mutex_);
        waitingOn_ = handle;
    }

    void EndWait()
    {
        std::lock_guard lock(mutex_);
        waitingOn_.reset();
    }

    // Runs every queued call on the calling thread; answers whether any ran.
    bool RunAll()
    {
        std::deque<std::function<void()>> calls;
        {
            std::lock_guard lock(mutex_);
            // Swapping the calls out lets them run unlocked, so a call may queue another, which
            // waits for the next run.
            calls.swap(calls_);
            pending_ = false;
        }
        for (auto& call : calls) {
            call();
        }
        return !calls.empty();
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
    // Atomic because the wait condition reads it without the queue's mutex.
    std::atomic<bool> pending_{false};
    std::weak_ptr<Waitable> waitingOn_;
};

WaitHandle CreateEventHandle(bool manualReset, bool initiallySignalled)
{
    return std::make_shared<Waitable>(manualReset, initiallySignalled);
}

void SetEvent(const WaitHandle& handle)
{
    if (handle) {
        handle->Set();
    }
}

void ResetEvent(const WaitHandle& handle)
{
    if (handle) {
        handle->Reset();
    }
}

AsyncCallTarget CurrentThreadAsyncCallTarget()
{
    thread_local AsyncCallTarget queue = std::make_shared<AsyncCallQueue>();
    return queue;
}

void QueueAsyncCall(const AsyncCallTarget& target, std::function<void()> call)
{
    if (target) {
        target->Push(std::move(call));
    }
}

std::uint32_t WaitForHandle(const WaitHandle& handle, std::uint32_t timeoutMilliseconds, bool alertable)
{
    if (!handle) {
        return WAIT_FAILED;
    }
    if (!alertable) {
        return handle->Wait(timeoutMilliseconds, nullptr);
    }
    AsyncCallTarget queue = CurrentThreadAsyncCallTarget();
    // Calls queued earlier end the wait at once, without looking at the handle.
    if (queue->RunAll()) {
        return WAIT_IO_COMPLETION;
    }
    // A call pushed just before this finds no object to nudge, but its pending mark is seen by the
    // first check inside Wait.
    queue->BeginWait(handle);
    std::uint32_t result = handle->Wait(timeoutMilliseconds, [&] { return queue->Pending(); });
    queue->EndWait();
    if (result == WAIT_IO_COMPLETION) {
        queue->RunAll();
    }
    return result;
}

}  // namespace platform
