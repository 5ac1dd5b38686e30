// Test helper: runs the real server binary with the environment's registry and speaks HTTP/1.0 to it.
#pragma once

#include "foundation/RegistryPrefs.h"
#include "platform/Sockets.h"
#include "platform/TickCount.h"

#include <csignal>
#include <cstdint>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace testing_support {

// One server process; killed at the end of the test if it is still running.
class ServerProcess {
public:
    ServerProcess()
    {
        char* arguments[] = {const_cast<char*>(WM_SERVER_BINARY), nullptr};
        if (posix_spawn(&pid_, WM_SERVER_BINARY, nullptr, nullptr, arguments, environ) != 0) {
            pid_ = -1;
        }
    }
    ~ServerProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Sends SIGTERM and returns the exit code (-1 when it did not exit normally).
    int Stop()
    {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool Started() const { return pid_ > 0; }
    // Waits until the process ends by itself and returns its exit code (-1 when it did not exit normally).
    int WaitForExit()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
};

// The machine hive of a fresh registry has no "SYSTEM" branch; a registered service has one.
inline void CreateServiceBranch()
{
    platform::RegistryKey root;
    platform::RegistryKey service;
    platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, "", platform::KEY_WRITE, root);
    root.CreateSubKey("SYSTEM\\CurrentControlSet\\Services\\HGX Wendlemark Server", platform::KEY_WRITE, service);
}

inline foundation::Registry ServerKey() { return foundation::Registry(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath); }

// Waits until the listener has written "ErrorStatus" (empty on success) and returns it.
inline std::string AwaitErrorStatus()
{
    std::string status;
    for (int i = 0; i < 500; ++i) {
        foundation::Registry key = ServerKey();
        if (key.GetString("ErrorStatus", status)) {
            return status;
        }
        platform::SleepMilliseconds(10);
    }
    return "no ErrorStatus written";
}

inline std::string Ask(int port, const std::string& request)
{
    platform::Socket socket = platform::ConnectLoopback(port);
    if (socket == platform::INVALID_SOCKET) {
        return "cannot connect";
    }
    platform::Send(socket, request.data(), static_cast<int>(request.size()));
    platform::ShutdownSend(socket);
    std::string answer;
    char buffer[4096];
    for (int received; (received = platform::Receive(socket, buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, static_cast<std::size_t>(received));
    }
    platform::CloseSocket(socket);
    return answer;
}

// The port the running server wrote back, once it has set up its listener; 0 when it did not.
inline int AwaitListeningPort()
{
    if (!AwaitErrorStatus().empty()) {
        return 0;
    }
    std::uint32_t port = 0;
    return ServerKey().GetDword("ProxyPort", port) ? static_cast<int>(port) : 0;
}

}  // namespace testing_support
