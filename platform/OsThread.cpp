// Suspended threads: each waits at a gate until resumed or abandoned. Ended threads stay parked for a while
// and take the next body, so a server that starts one thread per connection does not pay for a new system
// thread every time. A parked thread is set aside when its body is created and woken once, at Resume.
#include "platform/OsThread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

struct OsThread::Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool resumed = false;
    bool abandoned = false;
};

namespace {

constexpr std::size_t kMaxParkedThreads = 256;
constexpr auto kParkedLifetime = std::chrono::seconds(20);

struct Assignment {
    std::function<void()> body;
    std::shared_ptr<OsThread::Gate> gate;
    WaitHandle ended;
};

// A thread between bodies. Its fields are guarded by the pool's mutex.
struct ParkedThread {
    std::condition_variable assigned;
    std::optional<Assignment> next;
    bool reserved = false;  // set aside for a body that is not yet resumed: it must not expire
};

// Never destroyed: parked threads may still wait on it while the process exits.
struct ThreadPark {
    std::mutex mutex;
    std::vector<ParkedThread*> parked;
};

ThreadPark& Park()
{
    static ThreadPark* park = new ThreadPark;
    return *park;
}

void RunAssignment(Assignment& assignment)
{
    bool run;
    {
        std::unique_lock lock(assignment.gate->mutex);
        assignment.gate->opened.wait(lock, [&] { return assignment.gate->resumed || assignment.gate->abandoned; });
        run = assignment.gate->resumed;
    }
    if (run) {
        assignment.body();
    }
    assignment.body = nullptr;  // what the body captured goes before the end is signalled
    SetEvent(assignment.ended);
}

void ThreadLoop(std::optional<Assignment> current)
{
    ParkedThread self;
    while (current) {
        RunAssignment(*current);
        current.reset();

        ThreadPark& park = Park();
        std::unique_lock lock(park.mutex);
        if (park.parked.size() >= kMaxParkedThreads) {
            return;
        }
        park.parked.push_back(&self);
        while (!self.next) {
            if (self.assigned.wait_for(lock, kParkedLifetime) == std::cv_status::timeout && !self.next &&
                !self.reserved) {
                std::erase(park.parked, &self);
                return;
            }
        }
        current = std::move(self.next);
        self.next.reset();
        self.reserved = false;
    }
}

}  // namespace

struct OsThread::Reservation {
    ParkedThread* thread;
    std::optional<Assignment> assignment;
};

OsThread::OsThread(std::shared_ptr<Gate> gate, WaitHandle ended, std::unique_ptr<Reservation> reservation)
    : gate_(std::move(gate)), ended_(std::move(ended)), reservation_(std::move(reservation))
{
}

std::unique_ptr<OsThread> OsThread::CreateSuspended(std::function<void()> body)
{
    auto gate = std::make_shared<Gate>();
    WaitHandle ended = CreateEventHandle(true, false);
    Assignment assignment{std::move(body), gate, ended};
    {
        ThreadPark& park = Park();
        std::lock_guard lock(park.mutex);
        if (!park.parked.empty()) {
            ParkedThread* thread = park.parked.back();
            park.parked.pop_back();
            thread->reserved = true;
            auto reservation = std::make_unique<Reservation>(Reservation{thread, std::move(assignment)});
            return std::unique_ptr<OsThread>(new OsThread(std::move(gate), std::move(ended), std::move(reservation)));
        }
    }
    try {
        std::thread(ThreadLoop, std::optional<Assignment>(std::move(assignment))).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    return std::unique_ptr<OsThread>(new OsThread(std::move(gate), std::move(ended), nullptr));
}

void OsThread::Dispatch()
{
    if (!reservation_) {
        return;
    }
    ThreadPark& park = Park();
    std::lock_guard lock(park.mutex);
    if (!reservation_->assignment) {
        return;
    }
    reservation_->thread->next = std::move(reservation_->assignment);
    reservation_->assignment.reset();
    reservation_->thread->assigned.notify_one();
}

OsThread::~OsThread()
{
    {
        std::lock_guard lock(gate_->mutex);
        if (!gate_->resumed) {
            gate_->abandoned = true;
            gate_->opened.notify_all();
        }
    }
    Dispatch();  // a set-aside thread skips the abandoned body and parks again
}

void OsThread::Resume()
{
    {
        std::lock_guard lock(gate_->mutex);
        gate_->resumed = true;
        gate_->opened.notify_all();
    }
    Dispatch();
}

}  // namespace platform
