// The installed page handlers, by route, behind one lock.
#include "server/PageHandlers.h"

#include <map>
#include <mutex>

namespace server {
namespace {

// One lock guards the map from route to page handler for installing, removing and finding.
std::mutex pageHandlersLock;

std::map<Route, PageHandler>& PageHandlerMap()
{
    // The map is never deleted, so threads still running at program exit can search it.
    static auto* handlers = new std::map<Route, PageHandler>;
    return *handlers;
}

}  // namespace

void InstallPageHandler(Route route, PageHandler handler)
{
    std::lock_guard lock(pageHandlersLock);
    if (handler) {
        PageHandlerMap()[route] = std::move(handler);
    } else {
        PageHandlerMap().erase(route);
    }
}

PageHandler FindPageHandler(Route route)
{
    std::lock_guard lock(pageHandlersLock);
    auto found = PageHandlerMap().find(route);
    // Returning a copy lets the caller run the handler without holding the lock.
    return found == PageHandlerMap().end() ? PageHandler() : found->second;
}

}  // namespace server
