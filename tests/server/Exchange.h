// Runs one request through a real connection thread over a socket pair and returns the answer bytes.
#pragma once

#include "SocketPair.h"
#include "server/ConnectionList.h"
#include "server/HTTPConnectionThread.h"
#include "platform/TickCount.h"

#include <string>

namespace server::testing {

// Waits until every connection thread has deleted itself.
inline bool AllConnectionsEnded()
{
    for (int i = 0; i < 500 && ConnectionList::Count() != 0; ++i) {
        platform::SleepMilliseconds(10);
    }
    return ConnectionList::Count() == 0;
}

struct ExchangeOptions {
    int receiveTimeoutMilliseconds = 0;
    bool clientKeepsSending = false;  // the client does not end its side after the request
};

inline std::string Exchange(const std::string& request, ExchangeOptions options = {})
{
    std::string answer;
    {
        SocketPair pair;
        if (options.receiveTimeoutMilliseconds != 0) {
            platform::SetReceiveTimeout(pair.ServerEnd(), options.receiveTimeoutMilliseconds);
        }
        new HTTPConnectionThread(pair.ServerEnd());  // owns itself and the server end from here on
        pair.ServerEnd() = platform::INVALID_SOCKET;
        pair.ClientSends(request);
        if (!options.clientKeepsSending) {
            pair.ClientDoneSending();
        }
        answer = pair.ClientReceivesAll();
    }
    AllConnectionsEnded();
    return answer;
}

}  // namespace server::testing
