// The worker thread base: states, hooks, self-deletion by the last holder; events, waits and locks.
#include "foundation/Exceptions.h"
#include "foundation/Synchronisation.h"
#include "foundation/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace foundation {
namespace {

// Exercises the worker base class through a probe whose mode decides where it throws or stops,
// then the events, waits and locks underneath. Each worker test creates a probe, lets it end or
// releases it early, and reads its state, its hook flags and this counter. The counter is shared
// by the tests that use the probe, so each of them sets it to zero first. Reference counting
// decides who deletes a worker: the creator's Release or the end of the thread, whichever comes
// last.
std::atomic<int> deletions{0};

// A worker whose behaviour each test chooses; it counts its deletions and can be held inside Run.
class ProbeThread : public Thread {
public:
    enum class Mode { Succeed, RunThrows, StartThrows, HoldInRun };
    explicit ProbeThread(Mode mode) : mode_(mode) {}
    ~ProbeThread() override { ++deletions; }

    // Atomic because the worker thread writes these flags while the test thread reads them.
    std::atomic<bool> ran{false};
    std::atomic<bool> exited{false};
    // The two events form a handshake: the worker sets this one once it is in Run, then waits for
    // letGo, so the test can act while the state is certain to be running.
    Event insideRun;
    Event letGo;

protected:
    void OnStart() override
    {
        if (mode_ == Mode::StartThrows) {
            // Thrown before Run is reached, so ran stays false while the exit hook still runs.
            throw std::runtime_error("start");
        }
    }
    void Run() override
    {
        ran = true;
        if (mode_ == Mode::RunThrows) {
            throw StringException("run");
        }
        if (mode_ == Mode::HoldInRun) {
            insideRun.Set();
            WaitAlertable(letGo.GetHandle(), platform::INFINITE);
        }
    }
    void OnExit() override
    {
        exited = true;
        // The base hook is called as well, so the override adds the flag without replacing the
        // base behaviour.
        Thread::OnExit();
    }

private:
    Mode mode_;
};

// Starts the worker, waits for its end, and answers its state; the creator's reference is still held.
int RunToEnd(ProbeThread* thread)
{
    // Fetched before Start, so that the wait below uses a local handle and does not depend on how
    // far the worker has got.
    platform::WaitHandle ended = thread->GetHandle();
    thread->Start();
    EXPECT_EQ(WaitAlertable(ended, platform::INFINITE), platform::WAIT_OBJECT_0);
    return thread->GetState();
}

TEST(Thread, SucceedsAndFinishes)
{
    deletions = 0;
    auto* thread = new ProbeThread(ProbeThread::Mode::Succeed);
    EXPECT_EQ(thread->GetState(), Thread::kCreated);
    EXPECT_EQ(RunToEnd(thread), Thread::kFinished);
    EXPECT_TRUE(thread->ran);
    EXPECT_TRUE(thread->exited);
    // The thread has ended, but the creator's reference still keeps the object; the Release below
    // takes the count to 1.
    EXPECT_EQ(deletions, 0);
    thread->Release();
    EXPECT_EQ(deletions, 1);
}

TEST(Thread, RunThrowsEndsFailedAndStillDeletes)
{
    deletions = 0;
    auto* thread = new ProbeThread(ProbeThread::Mode::RunThrows);
    EXPECT_EQ(RunToEnd(thread), Thread::kFailed);
    EXPECT_TRUE(thread->exited);
    thread->Release();
    EXPECT_EQ(deletions, 1);
}

TEST(Thread, StartThrowsSoRunNeverRuns)
{
    deletions = 0;
    auto* thread = new ProbeThread(ProbeThread::Mode::StartThrows);
    EXPECT_EQ(RunToEnd(thread), Thread::kFailed);
    EXPECT_FALSE(thread->ran);
    EXPECT_TRUE(thread->exited);
    thread->Release();
    EXPECT_EQ(deletions, 1);
}

TEST(Thread, CreatorReleasingFirstLeavesTheThreadToDeleteItself)
{
    deletions = 0;
    auto* thread = new ProbeThread(ProbeThread::Mode::HoldInRun);
    // All three handles are read while the creator still holds its reference. After Release the
    // object may be deleted by its own thread, so the pointer must not be used again.
    platform::WaitHandle ended = thread->GetHandle();
    platform::WaitHandle insideRun = thread->insideRun.GetHandle();
    platform::WaitHandle letGo = thread->letGo.GetHandle();
    thread->Start();
    ASSERT_EQ(WaitAlertable(insideRun, platform::INFINITE), platform::WAIT_OBJECT_0);
    EXPECT_EQ(thread->GetState(), Thread::kRunning);  // what a waiter that gave up would see
    thread->Release();
    EXPECT_EQ(deletions, 0);
    // Set through the saved handle and not through the thread object, which no longer belongs to
    // the test.
    platform::SetEvent(letGo);
    ASSERT_EQ(WaitAlertable(ended, platform::INFINITE), platform::WAIT_OBJECT_0);
    EXPECT_EQ(deletions, 1);
}

TEST(Thread, NeverStartedWorkerIsDeletedByItsCreator)
{
    deletions = 0;
    auto* thread = new ProbeThread(ProbeThread::Mode::Succeed);
    platform::WaitHandle ended = thread->GetHandle();
    thread->Release();
    EXPECT_EQ(deletions, 1);
    // The handle outlives the worker and is signalled even though no thread ran; otherwise this
    // endless wait would hang the test.
    EXPECT_EQ(WaitAlertable(ended, platform::INFINITE), platform::WAIT_OBJECT_0);
}

TEST(Thread, MarkFailedSticksThroughExit)
{
    class FailingThread : public Thread {
    public:
        std::atomic<bool> failedHook{false};

    protected:
        // Run returns normally here, so the failed state comes from MarkFailed alone and must not
        // be overwritten by the finished state at exit.
        void Run() override { MarkFailed(); }
        void OnFailed() override { failedHook = true; }
    };
    auto* thread = new FailingThread;
    platform::WaitHandle ended = thread->GetHandle();
    thread->Start();
    WaitAlertable(ended, platform::INFINITE);
    EXPECT_EQ(thread->GetState(), Thread::kFailed);
    EXPECT_TRUE(thread->failedHook);
    thread->Release();
}

TEST(Synchronisation, WaitWithZeroTimeOutOnUnsignalledEvent)
{
    Event event;
    EXPECT_EQ(WaitAlertable(event.GetHandle(), 0), platform::WAIT_TIMEOUT);
    event.Set();
    EXPECT_EQ(WaitAlertable(event.GetHandle(), 0), platform::WAIT_OBJECT_0);
    EXPECT_EQ(WaitAlertable(event.GetHandle(), 0), platform::WAIT_TIMEOUT);  // auto-reset
}

TEST(Synchronisation, AsyncCallDuringWaitDoesNotEndIt)
{
    Event event;
    int calls = 0;
    // The call is queued to this same thread and runs inside the alertable wait below. It sets the
    // event itself, so the wait ends with the event's result.
    platform::QueueAsyncCall(platform::CurrentThreadAsyncCallTarget(), [&] {
        ++calls;
        event.Set();  // only the event may end the wait
    });
    EXPECT_EQ(WaitAlertable(event.GetHandle(), platform::INFINITE), platform::WAIT_OBJECT_0);
    EXPECT_EQ(calls, 1);

    platform::QueueAsyncCall(platform::CurrentThreadAsyncCallTarget(), [&] { ++calls; });
    // Nobody sets the event this time: the queued call runs, the wait carries on and ends by its
    // time-out of 20 milliseconds.
    EXPECT_EQ(WaitAlertable(event.GetHandle(), 20), platform::WAIT_TIMEOUT);
    EXPECT_EQ(calls, 2);
}

TEST(Synchronisation, WaitOnMissingHandleFailsAtOnce)
{
    EXPECT_EQ(WaitAlertable(nullptr, platform::INFINITE), platform::WAIT_FAILED);
}

TEST(Synchronisation, CriticalSectionLockIsReentrantAndOptional)
{
    CriticalSection section;
    {
        CriticalSectionLock outer(&section);
        CriticalSectionLock inner(&section);  // a second entry on the same thread must not deadlock
    }
    EXPECT_TRUE(section.try_lock());
    section.unlock();
    // A null section is accepted: the lock is built and destroyed with nothing to enter or leave.
    CriticalSectionLock nothing(nullptr);
}

}  // namespace
}  // namespace foundation
