// A connected socket pair for tests: the server end and the client end, closed at the end of the test.
#pragma once

#include "platform/Sockets.h"

#include <string>

namespace server::testing {

struct SocketPair {
    SocketPair() { platform::CreateSocketPair(ends); }
    ~SocketPair()
    {
        for (platform::Socket end : ends) {
            if (end != platform::INVALID_SOCKET) {
                platform::CloseSocket(end);
            }
        }
    }
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;

    platform::Socket& ServerEnd() { return ends[0]; }
    platform::Socket& ClientEnd() { return ends[1]; }

    // The client has sent everything: the server's drain sees the end of the stream at once.
    void ClientDoneSending() { platform::ShutdownSend(ends[1]); }

    void ClientSends(const std::string& bytes) { platform::Send(ends[1], bytes.data(), static_cast<int>(bytes.size())); }

    // Everything the server sent until it closed (or an error).
    std::string ClientReceivesAll()
    {
        std::string all;
        char buffer[8192];
        for (;;) {
            int received = platform::Receive(ends[1], buffer, sizeof buffer);
            if (received <= 0) {
                return all;
            }
            all.append(buffer, static_cast<std::size_t>(received));
        }
    }

    platform::Socket ends[2] = {platform::INVALID_SOCKET, platform::INVALID_SOCKET};
};

}  // namespace server::testing
