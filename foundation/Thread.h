// The use-counted worker thread base: created suspended, started, and deleted by its last holder.
#pragma once

#include "platform/OsThread.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace foundation {

// Worker objects are made with new: the last Release deletes them, on whichever thread drops it.
class Thread {
public:
    enum State { kCreated = 0, kRunning = 1, kFinished = 2, kFailed = 3 };

    // Creates the thread suspended; the creator holds the first reference. When the system refuses a
    // thread, throws the HRESULT E_FAIL as a plain integer.
    Thread();
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Takes the running thread's reference and lets the thread run.
    void Start();
    // The two steps of Start, for a waiter that starts the thread itself.
    void AddReference();
    void Resume();
    void Release();

    virtual void MarkFailed();

    int GetState() const { return state_.load(); }
    // Signalled once the thread has ended.
    platform::WaitHandle GetHandle() const { return thread_->Handle(); }

protected:
    virtual void Run() = 0;
    virtual void OnFailed() {}
    virtual void OnStart() {}
    // Turns "running" into "finished"; overrides call this too.
    virtual void OnExit();

    void SetState(State state) { state_.store(state); }

private:
    void ThreadMain();

    std::unique_ptr<platform::OsThread> thread_;
    std::atomic<std::int32_t> useCount_{0};
    std::atomic<int> state_{kCreated};
};

}  // namespace foundation
