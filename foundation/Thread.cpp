// The worker thread base: the thread's main routine and the use count that decides who deletes the object.
#include "foundation/Thread.h"

#include "platform/HResult.h"

namespace foundation {

Thread::Thread()
{
    thread_ = platform::OsThread::CreateSuspended([this] { ThreadMain(); });
    if (!thread_) {
        throw platform::E_FAIL;
    }
    useCount_.fetch_add(1);
}

Thread::~Thread() = default;

void Thread::Start()
{
    AddReference();
    Resume();
}

void Thread::AddReference()
{
    useCount_.fetch_add(1);
}

void Thread::Resume()
{
    thread_->Resume();
}

void Thread::Release()
{
    if (useCount_.fetch_sub(1) == 1) {
        delete this;
    }
}

void Thread::MarkFailed()
{
    SetState(kFailed);
    OnFailed();
}

void Thread::OnExit()
{
    int running = kRunning;
    state_.compare_exchange_strong(running, kFinished);
}

void Thread::ThreadMain()
{
    try {
        OnStart();
        SetState(kRunning);
        Run();
    } catch (...) {
        SetState(kFailed);
    }
    try {
        OnExit();
    } catch (...) {
        SetState(kFailed);
    }
    Release();
}

}  // namespace foundation
