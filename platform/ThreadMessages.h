// Thread message queues: messages posted to a thread by its id and taken by that thread's message loop.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr std::uint32_t WM_QUIT = 0x0012;

using ThreadId = std::uint32_t;

struct MSG {
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
};

// The calling thread's id (never 0).
ThreadId GetCurrentThreadId();

// Queues a message for a thread of this process; false when no thread of the process has this id. A
// message posted before the thread's loop starts waits for it.
bool PostThreadMessage(ThreadId thread, std::uint32_t message, std::uintptr_t wParam = 0);

// Waits for the calling thread's next message; false when it is WM_QUIT.
bool GetMessage(MSG& message);

// There are no windows to dispatch to: a message that is not WM_QUIT has no receiver.
inline void DispatchMessage(const MSG&) {}

}  // namespace platform
