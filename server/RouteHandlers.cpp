// The default route handlers and the installed set.
#include "server/RouteHandlers.h"

#include "server/EngineCatalogue.h"
#include "server/HTTPConnectionThread.h"
#include "server/PageHandlers.h"

#include <mutex>

namespace server {
namespace {

// Keeps one process-wide set of route handlers behind a lock and supplies the default behaviour.
// Routing takes a shared pointer through CurrentRouteHandlers and calls it after the lock is
// released, so a set stays alive for a request even if another is installed meanwhile. A stacked
// set passes each call to the set below it, down to the defaults, which look up the page handler
// of the route.
std::mutex handlersLock;

std::shared_ptr<RouteHandlers>& Installed()
{
    static auto* handlers = new std::shared_ptr<RouteHandlers>(std::make_shared<RouteHandlers>());
    return *handlers;
}

}  // namespace

bool RouteHandlers::Handle(Route route, HTTPConnectionThread& connection, const std::u16string& argument, bool /*flag*/)
{
    switch (route) {
    case Route::VersionInfo:
        connection.HandleVersionInfo();
        return true;
    case Route::ServiceDescription:
        connection.HandleServiceDescription();
        return true;
    default: {
        // A route without an installed page handler gives false, which routing treats as not
        // handled.
        PageHandler handler = FindPageHandler(route);
        return handler ? handler(connection, argument) : false;
    }
    }
}

void RouteHandlers::RecordCommandStats(HTTPConnectionThread& connection, bool handled)
{
    connection.RecordCommandStats(handled);
}

std::u16string RouteHandlers::GetInstalledLanguagePairsXml(bool withTwoHopPairs)
{
    return server::GetInstalledLanguagePairsXml(withTwoHopPairs);
}

// Only the side effect of building the list matters. The call is virtual, so a set with its own
// list warms up that one.
void RouteHandlers::WarmUpServer() { GetInstalledLanguagePairsXml(true); }

// A null next is replaced by a default set, so the forwarding methods can use next_ unchecked.
StackedRouteHandlers::StackedRouteHandlers(std::shared_ptr<RouteHandlers> next)
    : next_(next ? std::move(next) : std::make_shared<RouteHandlers>())
{
}

bool StackedRouteHandlers::Handle(Route route, HTTPConnectionThread& connection, const std::u16string& argument,
                                  bool flag)
{
    return next_->Handle(route, connection, argument, flag);
}

std::optional<std::u16string> StackedRouteHandlers::HandleTranslation(HTTPConnectionThread& connection,
                                                                      const std::u16string& body, bool raw)
{
    return next_->HandleTranslation(connection, body, raw);
}

void StackedRouteHandlers::RecordCommandStats(HTTPConnectionThread& connection, bool handled)
{
    next_->RecordCommandStats(connection, handled);
}

std::u16string StackedRouteHandlers::GetInstalledLanguagePairsXml(bool withTwoHopPairs)
{
    return next_->GetInstalledLanguagePairsXml(withTwoHopPairs);
}

void StackedRouteHandlers::WarmUpServer() { next_->WarmUpServer(); }

std::shared_ptr<RouteHandlers> CurrentRouteHandlers()
{
    std::lock_guard lock(handlersLock);
    return Installed();
}

void InstallRouteHandlers(std::shared_ptr<RouteHandlers> handlers)
{
    std::lock_guard lock(handlersLock);
    // The pointer must not be null, as routing uses it unchecked. If this drops the last reference
    // to the old set, its destructor runs under the lock and must not call back into these two
    // functions.
    Installed() = std::move(handlers);
}

}  // namespace server
