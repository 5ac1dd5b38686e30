// One queue per thread id, created by the first post or wait and dropped when the waiting thread ends.
#include "platform/ThreadMessages.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>

namespace platform {
namespace {

struct Queue {
    std::deque<MSG> messages;
    std::condition_variable posted;
};

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

std::map<ThreadId, std::shared_ptr<Queue>>& Queues()
{
    static std::map<ThreadId, std::shared_ptr<Queue>> queues;
    return queues;
}

std::shared_ptr<Queue> QueueOf(ThreadId thread)
{
    std::shared_ptr<Queue>& queue = Queues()[thread];
    if (!queue) {
        queue = std::make_shared<Queue>();
    }
    return queue;
}

// Drops the thread's queue when the thread ends, so that a later thread with the same id starts empty.
struct QueueOwner {
    ThreadId thread = 0;
    ~QueueOwner()
    {
        std::lock_guard<std::mutex> lock(Lock());
        Queues().erase(thread);
    }
};

}  // namespace

ThreadId GetCurrentThreadId() { return static_cast<ThreadId>(::gettid()); }

bool PostThreadMessage(ThreadId thread, std::uint32_t message, std::uintptr_t wParam)
{
    std::error_code error;
    if (thread == 0 || !std::filesystem::exists("/proc/self/task/" + std::to_string(thread), error)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(Lock());
    std::shared_ptr<Queue> queue = QueueOf(thread);
    queue->messages.push_back(MSG{message, wParam});
    queue->posted.notify_all();
    return true;
}

bool GetMessage(MSG& message)
{
    thread_local QueueOwner owner{GetCurrentThreadId()};
    std::unique_lock<std::mutex> lock(Lock());
    std::shared_ptr<Queue> queue = QueueOf(owner.thread);
    queue->posted.wait(lock, [&] { return !queue->messages.empty(); });
    message = queue->messages.front();
    queue->messages.pop_front();
    return message.message != WM_QUIT;
}

}  // namespace platform
