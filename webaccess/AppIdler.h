// The main thread's queue of work handed over by workers, and the nudge that makes the main thread run it.
#pragma once

#include "platform/ThreadMessages.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace webaccess {

// The thread message that tells the main thread to run its queue.
inline constexpr std::uint32_t kAppIdlerMessage = 0xC000;

class AppIdler {
public:
    // One unit of work, run once on the main thread and then deleted.
    class RunOnce {
    public:
        virtual ~RunOnce() = default;
        virtual void Run() = 0;
    };

    // The queue of the given thread, the one that takes kAppIdlerMessage and calls RunPending.
    explicit AppIdler(platform::ThreadId mainThread);

    // The program's queue, or null when it has none: then work handed over is dropped.
    static std::shared_ptr<AppIdler> GetInstance();
    // The main thread installs its queue at start-up (null removes it) and gets the previous one back.
    static std::shared_ptr<AppIdler> SetInstance(std::shared_ptr<AppIdler> instance);

    // From any thread.
    void Post(std::unique_ptr<RunOnce> item);
    void WakeMainThread();
    // On the main thread: runs every queued item, oldest first, outside the lock; the number run.
    int RunPending();

private:
    platform::ThreadId mainThread_;
    std::mutex mutex_;  // the queue
    std::deque<std::unique_ptr<RunOnce>> queue_;
};

// Queues the item on the program's queue; without one the item is deleted unrun. False then.
bool PostToMainThread(std::unique_ptr<AppIdler::RunOnce> item);

}  // namespace webaccess
