// The process-wide list of live connections, for counting and walking them under one lock.
#pragma once

#include "foundation/Synchronisation.h"

#include <cstddef>
#include <vector>

namespace server {

class HTTPConnectionThread;

// Owns nothing: each connection owns itself and is listed from its construction to its destruction.
class ConnectionList {
public:
    static void Add(HTTPConnectionThread* connection);
    static void Remove(HTTPConnectionThread* connection);
    static std::size_t Count();

    // Calls visit for each listed connection while holding the list lock, which keeps them alive.
    template <typename Visit>
    static void ForEach(Visit visit)
    {
        foundation::CriticalSectionLock lock(&Lock());
        for (HTTPConnectionThread* connection : Connections()) {
            visit(*connection);
        }
    }

    static foundation::CriticalSection& Lock();

private:
    static std::vector<HTTPConnectionThread*>& Connections();
};

}  // namespace server
