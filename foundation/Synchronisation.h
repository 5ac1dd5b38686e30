// Events, alertable waits and the scoped lock over an optional critical section.
#pragma once

#include "platform/Waits.h"

#include <cstdint>
#include <mutex>

namespace foundation {

// Critical sections are re-entrant: a thread may enter one it already holds.
using CriticalSection = std::recursive_mutex;

// Holds the section for its lifetime; a null section gives a lock that does nothing.
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection* section) : section_(section)
    {
        if (section_ != nullptr) {
            section_->lock();
        }
    }
    ~CriticalSectionLock()
    {
        if (section_ != nullptr) {
            section_->unlock();
        }
    }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection* section_;
};

// An auto-reset event, unsignalled when made.
class Event {
public:
    Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    const platform::WaitHandle& GetHandle() const { return handle_; }
    void Set() const { platform::SetEvent(handle_); }

private:
    platform::WaitHandle handle_;
};

// Waits for one handle; asynchronous calls that run during the wait do not end it (the wait starts again
// with the full time-out). Answers WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT, or WAIT_FAILED for a
// handle that cannot be waited on.
std::uint32_t WaitAlertable(const platform::WaitHandle& handle, std::uint32_t timeoutMilliseconds);

}  // namespace foundation
