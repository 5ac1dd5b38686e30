// A connected TCP pair over 127.0.0.1, for requests that only loopback peers may make.
#pragma once

#include "SocketPair.h"

namespace server::testing {

struct LoopbackPair : SocketPair {
    LoopbackPair()
    {
        for (platform::Socket& end : ends) {
            platform::CloseSocket(end);
            end = platform::INVALID_SOCKET;
        }
        platform::Socket listening = platform::CreateTcpSocket();
        platform::BindIPv4(listening, true, 0);
        platform::Listen(listening, 1);
        ClientEnd() = platform::ConnectLoopback(platform::GetLocalPort(listening));
        ServerEnd() = platform::Accept(listening);
        platform::CloseSocket(listening);
    }
};

}  // namespace server::testing
