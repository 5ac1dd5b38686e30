// The listener: the server's listening socket and the thread that accepts connections on it.
#pragma once

#include "foundation/RegistryPrefs.h"
#include "foundation/Synchronisation.h"
#include "platform/Sockets.h"
#include "platform/Waits.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class OsThread;
}

namespace server {

using platform::Socket;

class Listener {
public:
    // Starts the listener thread; throws the errno (an int) when it cannot be created.
    Listener();
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Wakes the accept loop and waits until the listener thread has ended.
    void Stop();
    bool IsListening() const;

    // Waits until set-up has either opened the listening socket or failed; false on time-out.
    bool WaitUntilSetUp(std::uint32_t timeoutMilliseconds) const;
    // The port the socket listens on (0 before set-up or after a failure).
    int ListeningPort() const { return listeningPort_.load(); }

private:
    static void ThreadProc(Listener* listener);
    void Run();
    void CreateSocket();
    bool AcceptConnection();
    Socket Accept(bool& goOn);
    void CloseSocket();

    std::unique_ptr<platform::OsThread> thread_;
    Socket socket_ = platform::INVALID_SOCKET;
    mutable foundation::CriticalSection socketLock_;
    bool stopping_ = false;  // under the socket lock
    std::atomic<int> listeningPort_{0};
    platform::WaitHandle setUpDone_;
};

// Moves "Server Name", "DynamicLookup" and "ProxyPort" from the "InstallSettings" subkey into the server key.
void MoveInstallSettings();
void MoveDwordValue(foundation::Registry_Base& source, foundation::Registry_Base& destination, const std::string& name,
                    bool deleteFromSource);
void MoveStringValue(foundation::Registry_Base& source, foundation::Registry_Base& destination,
                     const std::string& name, bool deleteFromSource);

inline constexpr const char* kServiceKeyPath = "SYSTEM\\CurrentControlSet\\Services\\HGX Wendlemark Server";
inline constexpr std::uint32_t kAcceptedReceiveTimeoutMilliseconds = 10000;
inline constexpr std::uint32_t kAcceptedSendTimeoutMilliseconds = 10000;

}  // namespace server
