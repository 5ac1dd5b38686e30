// The connection list: a vector of pointers behind a lock that is never destroyed.
#include "server/ConnectionList.h"

#include <algorithm>

namespace server {

// Holds raw pointers to the live connections, with each access made under one process-wide lock.
// Lock and vector are created on first use and never freed, so they still work for connections
// that end during process exit. Connections() doesn't lock, so its callers must hold Lock() first.
foundation::CriticalSection& ConnectionList::Lock()
{
    static auto* lock = new foundation::CriticalSection;
    return *lock;
}

std::vector<HTTPConnectionThread*>& ConnectionList::Connections()
{
    static auto* connections = new std::vector<HTTPConnectionThread*>;
    return *connections;
}

void ConnectionList::Add(HTTPConnectionThread* connection)
{
    foundation::CriticalSectionLock lock(&Lock());
    Connections().push_back(connection);
}

void ConnectionList::Remove(HTTPConnectionThread* connection)
{
    foundation::CriticalSectionLock lock(&Lock());
    auto& connections = Connections();
    // Removing a pointer that isn't listed changes nothing.
    connections.erase(std::remove(connections.begin(), connections.end(), connection), connections.end());
}

std::size_t ConnectionList::Count()
{
    foundation::CriticalSectionLock lock(&Lock());
    return Connections().size();
}

}  // namespace server
