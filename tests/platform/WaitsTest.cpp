// Waits on events and thread ends, time-outs, and asynchronous calls during alertable waits.
#include "platform/OsThread.h"
#include "platform/Waits.h"

#include <gtest/gtest.h>

#include <atomic>

namespace platform {
namespace {

// Checks waits on events, queued calls and threads through the result code of WaitForHandle. A
// time-out of zero polls without blocking, so one thread can set an event and read its state.
// Queued calls run in a wait whose last argument is true, and a suspended thread runs its body
// after Resume or ends without running it when dropped.
TEST(Waits, AutoResetEventReleasesOneWaitAndFallsBack)
{
    WaitHandle event = CreateEventHandle(false, false);
    EXPECT_EQ(WaitForHandle(event, 0, false), WAIT_TIMEOUT);
    SetEvent(event);
    EXPECT_EQ(WaitForHandle(event, 0, false), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForHandle(event, 0, false), WAIT_TIMEOUT);
}

TEST(Waits, ManualResetEventStaysSignalled)
{
    // The first argument makes the event keep its state after a wait, the second has it start
    // signalled.
    WaitHandle event = CreateEventHandle(true, true);
    EXPECT_EQ(WaitForHandle(event, 0, false), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForHandle(event, 0, false), WAIT_OBJECT_0);
    ResetEvent(event);
    EXPECT_EQ(WaitForHandle(event, 10, false), WAIT_TIMEOUT);
}

TEST(Waits, NullHandleFailsAtOnce)
{
    EXPECT_EQ(WaitForHandle(nullptr, INFINITE, true), WAIT_FAILED);
}

TEST(Waits, QueuedCallRunsInsideAlertableWaitOnly)
{
    WaitHandle event = CreateEventHandle(false, false);
    int calls = 0;
    QueueAsyncCall(CurrentThreadAsyncCallTarget(), [&] { ++calls; });
    // This wait is not alertable, so it times out and leaves the call queued for the next one.
    EXPECT_EQ(WaitForHandle(event, 0, false), WAIT_TIMEOUT);
    EXPECT_EQ(calls, 0);
    // Nothing sets the event, so only the queued call can end this wait.
    EXPECT_EQ(WaitForHandle(event, INFINITE, true), WAIT_IO_COMPLETION);
    EXPECT_EQ(calls, 1);
}

TEST(OsThread, RunsBodyOnlyAfterResume)
{
    std::atomic<bool> ran{false};
    auto thread = OsThread::CreateSuspended([&] { ran = true; });
    ASSERT_TRUE(thread);
    EXPECT_EQ(WaitForHandle(thread->Handle(), 20, false), WAIT_TIMEOUT);
    EXPECT_FALSE(ran);
    thread->Resume();
    EXPECT_EQ(WaitForHandle(thread->Handle(), INFINITE, false), WAIT_OBJECT_0);
    EXPECT_TRUE(ran);
}

TEST(OsThread, AbandonedThreadEndsWithoutRunning)
{
    std::atomic<bool> ran{false};
    auto thread = OsThread::CreateSuspended([&] { ran = true; });
    // Taken before the object goes, because the handle has to outlive it to show the thread's end.
    WaitHandle ended = thread->Handle();
    thread.reset();
    EXPECT_EQ(WaitForHandle(ended, INFINITE, false), WAIT_OBJECT_0);
    EXPECT_FALSE(ran);
}

TEST(OsThread, EndedThreadsTakeLaterBodiesAndSkipAbandonedOnes)
{
    // Ended threads park and take the next body: every body runs once, abandoned ones never.
    std::atomic<int> runs{0};
    for (int i = 0; i < 50; ++i) {
        auto thread = OsThread::CreateSuspended([&] { ++runs; });
        ASSERT_TRUE(thread);
        WaitHandle ended = thread->Handle();
        // Drops every third thread: i = 2, 5, ... 47 makes 16 of the 50, which leaves the 34 runs
        // expected below.
        if (i % 3 == 2) {
            thread.reset();
        } else {
            thread->Resume();
        }
        ASSERT_EQ(WaitForHandle(ended, INFINITE, false), WAIT_OBJECT_0) << i;
    }
    EXPECT_EQ(runs, 34);
}

}  // namespace
}  // namespace platform
