// Routing the web-page route to the connection's web-page translation.
#include "server/WebPageRouteHandlers.h"

#include "server/HTTPConnectionThread.h"

namespace server {

WebPageRouteHandlers::WebPageRouteHandlers(std::shared_ptr<RouteHandlers> next)
    : next_(next ? std::move(next) : std::make_shared<RouteHandlers>())
{
}

bool WebPageRouteHandlers::Handle(Route route, HTTPConnectionThread& connection, const std::u16string& argument,
                                  bool flag)
{
    if (route == Route::TranslateWebPage) {
        connection.HandleTranslateWebPage(argument);
        return true;
    }
    return next_->Handle(route, connection, argument, flag);
}

std::optional<std::u16string> WebPageRouteHandlers::HandleTranslation(HTTPConnectionThread& connection,
                                                                      const std::u16string& body, bool raw)
{
    return next_->HandleTranslation(connection, body, raw);
}

void WebPageRouteHandlers::RecordCommandStats(HTTPConnectionThread& connection, bool handled)
{
    next_->RecordCommandStats(connection, handled);
}

std::u16string WebPageRouteHandlers::GetInstalledLanguagePairsXml(bool withTwoHopPairs)
{
    return next_->GetInstalledLanguagePairsXml(withTwoHopPairs);
}

void WebPageRouteHandlers::WarmUpServer() { next_->WarmUpServer(); }

void InstallWebPageRouteHandlers()
{
    InstallRouteHandlers(std::make_shared<WebPageRouteHandlers>(CurrentRouteHandlers()));
}

}  // namespace server
