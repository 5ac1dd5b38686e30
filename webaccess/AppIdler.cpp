// The main thread's work queue.
#include "webaccess/AppIdler.h"

#include <utility>

namespace webaccess {
namespace {

// Workers hand items over through PostToMainThread, which finds the installed queue, appends the
// item and posts a thread message; the main thread then empties the queue in RunPending. The mutex
// here guards only which queue is installed, while each queue locks its own items.
std::mutex instanceMutex;
std::shared_ptr<AppIdler> instance;

}  // namespace

AppIdler::AppIdler(platform::ThreadId mainThread) : mainThread_(mainThread) {}

std::shared_ptr<AppIdler> AppIdler::GetInstance()
{
    std::lock_guard lock(instanceMutex);
    return instance;
}

std::shared_ptr<AppIdler> AppIdler::SetInstance(std::shared_ptr<AppIdler> next)
{
    std::lock_guard lock(instanceMutex);
    return std::exchange(instance, std::move(next));
}

void AppIdler::Post(std::unique_ptr<RunOnce> item)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(item));
    }
    WakeMainThread();
}

void AppIdler::WakeMainThread() { platform::PostThreadMessage(mainThread_, kAppIdlerMessage, 0); }

int AppIdler::RunPending()
{
    int count = 0;
    for (;;) {
        // Taken out under the lock but run after it is released, so an item may itself call Post
        // without a deadlock; what it adds is run by this same loop.
        std::unique_ptr<RunOnce> item;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) {
                return count;
            }
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        item->Run();
        ++count;
    }
}

bool PostToMainThread(std::unique_ptr<AppIdler::RunOnce> item)
{
    std::shared_ptr<AppIdler> idler = AppIdler::GetInstance();
    if (!idler) {
        return false;
    }
    idler->Post(std::move(item));
    return true;
}

}  // namespace webaccess
