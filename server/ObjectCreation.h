// Engine objects are created by ProgID on a short-lived thread of their own and handed to the caller.
#pragma once

#include "foundation/Thread.h"
#include "platform/ComPtr.h"
#include "platform/Waits.h"

#include <cstdint>
#include <string>

namespace server {

// The slice of each wait for a creation thread; there is no overall limit.
inline constexpr std::uint32_t kObjectCreationWaitSlice = 8000;

// A worker that enters the COM apartment for its run and signals its done event when it ends.
class OLECallThread : public foundation::Thread {
public:
    explicit OLECallThread(std::uint32_t waitTimeout);

    // Returns once the thread has signalled that it is done, waking every wait slice meanwhile.
    void WaitPumpingMessages();

protected:
    void OnStart() override;
    void OnExit() override;

private:
    platform::WaitHandle done_;
    std::uint32_t waitTimeout_;
};

// Starts a thread and holds one use of it while it lives.
class StartedThread {
public:
    explicit StartedThread(foundation::Thread& thread);
    ~StartedThread();
    StartedThread(const StartedThread&) = delete;
    StartedThread& operator=(const StartedThread&) = delete;

private:
    foundation::Thread& thread_;
};

// Throws HResultException with the lookup's result for an unknown ProgID, and E_INVALIDARG for a class that
// could not be created (the reason goes to the error log).
platform::ComPtr<platform::IDispatch> CreateObjectFromProgID(const std::u16string& progId,
                                                             std::uint32_t waitSlice = kObjectCreationWaitSlice);
platform::ComPtr<platform::IDispatch> CreateObjectFromCLSID(const platform::CLSID& clsid,
                                                            std::uint32_t waitSlice = kObjectCreationWaitSlice);

}  // namespace server
