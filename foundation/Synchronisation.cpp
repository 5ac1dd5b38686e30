// Events and alertable waits over the platform's waitable handles.
#include "foundation/Synchronisation.h"

#include "foundation/Exceptions.h"
#include "platform/SystemErrors.h"

namespace foundation {

// Creates events, throwing when the system gives no handle, and repeats an alertable wait whenever
// it ended only because an asynchronous call ran.
Event::Event() : handle_(platform::CreateEventHandle(false, false))
{
    if (!handle_) {
        throw SystemErrorException("CreateEvent", platform::LastWindowsError());
    }
    platform::ResetEvent(handle_);
}

std::uint32_t WaitAlertable(const platform::WaitHandle& handle, std::uint32_t timeoutMilliseconds)
{
    std::uint32_t result;
    // A 1000 ms wait interrupted after 900 ms can last 1900 ms in all.
    do {
        result = platform::WaitForHandle(handle, timeoutMilliseconds, true);
    } while (result == platform::WAIT_IO_COMPLETION);
    return result;
}

}  // namespace foundation
