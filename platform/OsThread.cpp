// Suspended threads over std::thread: the thread waits at a gate until resumed or abandoned.
#include "platform/OsThread.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

struct OsThread::Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool resumed = false;
    bool abandoned = false;
};

OsThread::OsThread(std::shared_ptr<Gate> gate, WaitHandle ended) : gate_(std::move(gate)), ended_(std::move(ended)) {}

std::unique_ptr<OsThread> OsThread::CreateSuspended(std::function<void()> body)
{
    auto gate = std::make_shared<Gate>();
    WaitHandle ended = CreateEventHandle(true, false);
    try {
        std::thread([gate, ended, body = std::move(body)] {
            bool run;
            {
                std::unique_lock lock(gate->mutex);
                gate->opened.wait(lock, [&] { return gate->resumed || gate->abandoned; });
                run = gate->resumed;
            }
            if (run) {
                body();
            }
            SetEvent(ended);
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    return std::unique_ptr<OsThread>(new OsThread(std::move(gate), std::move(ended)));
}

OsThread::~OsThread()
{
    std::lock_guard lock(gate_->mutex);
    if (!gate_->resumed) {
        gate_->abandoned = true;
        gate_->opened.notify_all();
    }
}

void OsThread::Resume()
{
    std::lock_guard lock(gate_->mutex);
    gate_->resumed = true;
    gate_->opened.notify_all();
}

}  // namespace platform
