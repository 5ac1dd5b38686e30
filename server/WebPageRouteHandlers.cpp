// Routing the web-page route to the connection's web-page translation.
#include "server/WebPageRouteHandlers.h"

#include "server/HTTPConnectionThread.h"

namespace server {

// Answers the web-page route through the connection's own translation method and passes other
// routes down the chain of handlers.
WebPageRouteHandlers::WebPageRouteHandlers(std::shared_ptr<RouteHandlers> next) : StackedRouteHandlers(std::move(next)) {}

bool WebPageRouteHandlers::Handle(Route route, HTTPConnectionThread& connection, const std::u16string& argument,
                                  bool flag)
{
    if (route == Route::TranslateWebPage) {
        connection.HandleTranslateWebPage(argument);
        // True even for a refused page: the connection has then already sent its 400 reply.
        return true;
    }
    return StackedRouteHandlers::Handle(route, connection, argument, flag);
}

void InstallWebPageRouteHandlers()
{
    InstallRouteHandlers(std::make_shared<WebPageRouteHandlers>(CurrentRouteHandlers()));
}

}  // namespace server
