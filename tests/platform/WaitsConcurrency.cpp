// Asynchronous calls queued from another thread wake an alertable wait; events cross threads.
#include "platform/OsThread.h"
#include "platform/Waits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace platform {
namespace {

// Lets a second thread end a wait, once by queueing a call and once by setting the event. The
// call's target is taken on the waiting thread, before the other one starts. The waits have no
// time-out, so a lost wake-up hangs the test.
TEST(WaitsConcurrency, CallQueuedFromAnotherThreadWakesAlertableWait)
{
    WaitHandle event = CreateEventHandle(false, false);
    AsyncCallTarget target = CurrentThreadAsyncCallTarget();
    std::atomic<int> calls{0};
    std::thread other([&] { QueueAsyncCall(target, [&] { ++calls; }); });
    std::uint32_t result = WaitForHandle(event, INFINITE, true);
    other.join();
    EXPECT_EQ(result, WAIT_IO_COMPLETION);
    EXPECT_EQ(calls.load(), 1);
}

TEST(WaitsConcurrency, EventSetOnAnotherThreadEndsWait)
{
    WaitHandle event = CreateEventHandle(false, false);
    auto thread = OsThread::CreateSuspended([&] { SetEvent(event); });
    thread->Resume();
    EXPECT_EQ(WaitForHandle(event, INFINITE, false), WAIT_OBJECT_0);
    // Waiting for the thread's end also keeps the event in scope while the body may still use it.
    EXPECT_EQ(WaitForHandle(thread->Handle(), INFINITE, false), WAIT_OBJECT_0);
}

}  // namespace
}  // namespace platform
