// The dispatcher over systemd's notify socket and the stop signals.
#include "platform/ServiceDispatcher.h"

#include "platform/StopSignals.h"
#include "platform/SystemErrors.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

// Runs a service's main function on a thread of its own while the calling thread turns stop
// signals into calls of the registered handler. Status reports go as datagrams to the socket named
// by NOTIFY_SOCKET. The dispatcher has to run first, since registering a handler and setting a
// status are refused otherwise. All of them share one state behind a mutex, which is released
// before the handler is called or a message is sent.
constexpr SERVICE_STATUS_HANDLE kStatusHandle = 1;

struct DispatcherState {
    std::mutex lock;
    bool running = false;
    std::string serviceName;
    std::string notifyAddress;
    HandlerFunction handler = nullptr;
};

DispatcherState& State()
{
    static DispatcherState state;
    return state;
}

int Notify(const std::string& address, const std::string& message)
{
    sockaddr_un target{};
    target.sun_family = AF_UNIX;
    // A name of full size is refused too, so a file path is still followed by a NUL from the
    // zeroed struct.
    if (address.empty() || address.size() >= sizeof target.sun_path || (address[0] != '/' && address[0] != '@')) {
        return ERROR_INVALID_PARAMETER;
    }
    std::memcpy(target.sun_path, address.data(), address.size());
    if (address[0] == '@') {
        target.sun_path[0] = '\0';  // an abstract socket address
    }
    // The length counts just the bytes of the address. In an abstract address every counted byte
    // belongs to the name, so passing the full struct size would reach a different socket.
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size());
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return LastWindowsError();
    }
    ssize_t sent = ::sendto(fd, message.data(), message.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&target), length);
    // The error is fetched before close, which could overwrite errno.
    int error = sent < 0 ? LastWindowsError() : ERROR_SUCCESS;
    ::close(fd);
    return error;
}

std::string StatusMessage(const SERVICE_STATUS& status)
{
    switch (status.dwCurrentState) {
    case SERVICE_START_PENDING:
        return "STATUS=start pending";
    case SERVICE_RUNNING:
        // READY=1 goes out with the running state only, so systemd does not take a service that is
        // still starting as ready.
        return "READY=1\nSTATUS=running";
    case SERVICE_STOP_PENDING:
        return "STOPPING=1\nSTATUS=stop pending";
    case SERVICE_STOPPED:
        return "STATUS=stopped";
    default:
        return "STATUS=state " + std::to_string(status.dwCurrentState);
    }
}

}  // namespace

// Blocks until serviceMain returns. The variable is removed once it has been read, so child
// processes do not inherit it and a later call is refused unless it is set again.
int StartServiceCtrlDispatcher(std::string_view serviceName, ServiceMainFunction serviceMain)
{
    DispatcherState& state = State();
    {
        std::lock_guard<std::mutex> lock(state.lock);
        const char* address = std::getenv("NOTIFY_SOCKET");
        if (state.running || address == nullptr || *address == '\0') {
            return ERROR_FAILED_SERVICE_CONTROLLER_CONNECT;
        }
        state.running = true;
        state.serviceName = serviceName;
        state.notifyAddress = address;
        state.handler = nullptr;
        ::unsetenv("NOTIFY_SOCKET");
    }

    std::atomic<bool> ended{false};
    // serviceMain gets a writable, NUL-terminated string, which a string_view cannot promise. The
    // join below keeps name and ended alive for as long as the thread uses them.
    std::string name(serviceName);
    std::thread main([&] {
        char* argv[] = {name.data(), nullptr};
        serviceMain(1, argv);
        ended = true;
    });
    while (!ended) {
        // The wait is bounded so that the loop looks at ended again even if no signal comes.
        if (WaitForStopSignal(100) == 0) {
            continue;
        }
        HandlerFunction handler = nullptr;
        {
            std::lock_guard<std::mutex> lock(state.lock);
            // Copied so that the handler runs without the lock; a handler that calls
            // SetServiceStatus would otherwise block on the same mutex.
            handler = state.handler;
        }
        if (handler != nullptr) {
            handler(SERVICE_CONTROL_STOP);
        }
    }
    main.join();

    std::lock_guard<std::mutex> lock(state.lock);
    // Cleared after the join, so serviceMain can still report its stopped state.
    state.running = false;
    state.handler = nullptr;
    return ERROR_SUCCESS;
}

int RegisterServiceCtrlHandler(std::string_view serviceName, HandlerFunction handler, SERVICE_STATUS_HANDLE& handle)
{
    DispatcherState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    // A refused call leaves 0, which SetServiceStatus does not accept as a handle.
    handle = 0;
    if (!state.running || state.serviceName != serviceName || handler == nullptr) {
        return ERROR_SERVICE_NOT_IN_EXE;
    }
    state.handler = handler;
    handle = kStatusHandle;
    return ERROR_SUCCESS;
}

int SetServiceStatus(SERVICE_STATUS_HANDLE handle, const SERVICE_STATUS& status)
{
    std::string address;
    {
        DispatcherState& state = State();
        std::lock_guard<std::mutex> lock(state.lock);
        if (handle != kStatusHandle || !state.running) {
            return ERROR_INVALID_PARAMETER;
        }
        // Copied so that the lock is not held while the socket is used.
        address = state.notifyAddress;
    }
    return Notify(address, StatusMessage(status));
}

}  // namespace platform
