// The default route handlers and the installed set.
#include "server/RouteHandlers.h"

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

std::u16string RouteHandlers::GetInstalledLanguagePairsXml(bool /*withTwoHopPairs*/)
{
    // No engine catalogue yet: the envelope of an empty pair list.
    return u"<SOAP:Envelope xmlns:SOAP=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           u"SOAP:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
           u"<SOAP:Body ></SOAP:Body>\n</SOAP:Envelope>\n";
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
