// An operating-system thread that is created suspended and runs its body once resumed.
#pragma once

#include "platform/Waits.h"

#include <functional>
#include <memory>

namespace platform {

class OsThread {
public:
    // Creates the thread, waiting before its body; null when the system refuses a new thread.
    static std::unique_ptr<OsThread> CreateSuspended(std::function<void()> body);

    // A thread never resumed ends without running its body. The object may be destroyed by its own body.
    ~OsThread();
    OsThread(const OsThread&) = delete;
    OsThread& operator=(const OsThread&) = delete;

    void Resume();

    // Signalled (and staying signalled) once the thread has ended.
    WaitHandle Handle() const { return ended_; }

    struct Gate;
    struct Reservation;

private:
    OsThread(std::shared_ptr<Gate> gate, WaitHandle ended, std::unique_ptr<Reservation> reservation);

    // Hands a parked thread its body (to run, or to skip when abandoned); once only.
    void Dispatch();

    std::shared_ptr<Gate> gate_;
    WaitHandle ended_;
    std::unique_ptr<Reservation> reservation_;  // a parked thread set aside for this body
};

}  // namespace platform
