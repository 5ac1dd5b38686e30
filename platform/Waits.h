// Waitable handles (events and thread ends), waits with time-outs, and queued asynchronous calls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

inline constexpr std::uint32_t WAIT_OBJECT_0 = 0;
inline constexpr std::uint32_t WAIT_ABANDONED = 0x80;
inline constexpr std::uint32_t WAIT_IO_COMPLETION = 0xC0;
inline constexpr std::uint32_t WAIT_TIMEOUT = 0x102;
inline constexpr std::uint32_t WAIT_FAILED = 0xFFFFFFFF;
inline constexpr std::uint32_t INFINITE = 0xFFFFFFFF;

class Waitable;
// Shared by everyone who may wait on or signal the object; null stands for "no handle".
using WaitHandle = std::shared_ptr<Waitable>;

// An event object: auto-reset events release one waiter and fall back to unsignalled.
WaitHandle CreateEventHandle(bool manualReset, bool initiallySignalled);
void SetEvent(const WaitHandle& handle);
void ResetEvent(const WaitHandle& handle);

// Waits for one handle. An alertable wait runs the calling thread's queued asynchronous calls and then
// answers WAIT_IO_COMPLETION. A null handle answers WAIT_FAILED at once.
std::uint32_t WaitForHandle(const WaitHandle& handle, std::uint32_t timeoutMilliseconds, bool alertable);

// The queue of asynchronous calls of one thread; calls run only inside that thread's alertable waits.
class AsyncCallQueue;
using AsyncCallTarget = std::shared_ptr<AsyncCallQueue>;
AsyncCallTarget CurrentThreadAsyncCallTarget();
void QueueAsyncCall(const AsyncCallTarget& target, std::function<void()> call);

}  // namespace platform
