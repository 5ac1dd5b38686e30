// The default route handlers and the installed set.
#include "server/RouteHandlers.h"

#include "server/EngineCatalogue.h"
#include "server/HTTPConnectionThread.h"
#include "server/PageHandlers.h"

#include <mutex>

namespace server {
namespace {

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

void RouteHandlers::WarmUpServer() { GetInstalledLanguagePairsXml(true); }

std::shared_ptr<RouteHandlers> CurrentRouteHandlers()
{
    std::lock_guard lock(handlersLock);
    return Installed();
}

void InstallRouteHandlers(std::shared_ptr<RouteHandlers> handlers)
{
    std::lock_guard lock(handlersLock);
    Installed() = std::move(handlers);
}

}  // namespace server
