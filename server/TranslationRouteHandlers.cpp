// Routing the translation commands to the connection's request handling.
#include "server/TranslationRouteHandlers.h"

#include "server/HTTPConnectionThread.h"

namespace server {

// Puts the translation commands ahead of the handlers already in force: Handle answers two routes
// through the connection and leaves the others to the base class, which was given next.
TranslationRouteHandlers::TranslationRouteHandlers(std::shared_ptr<RouteHandlers> next) : StackedRouteHandlers(std::move(next)) {}

bool TranslationRouteHandlers::Handle(Route route, HTTPConnectionThread& connection, const std::u16string& argument,
                                      bool flag)
{
    switch (route) {
    case Route::ScanSentences: connection.HandleScanSentences(argument); return true;
    case Route::Browse: connection.HandleBrowse(argument); return true;
    default: return StackedRouteHandlers::Handle(route, connection, argument, flag);
    }
}

std::optional<std::u16string> TranslationRouteHandlers::HandleTranslation(HTTPConnectionThread& connection,
                                                                          const std::u16string& body, bool raw)
{
    // Unlike Handle, this never falls back to the stacked handlers.
    return connection.HandleTranslation(body, raw, u"");
}

// The current handlers are read before the install replaces them, so a second call would stack
// another layer on the first.
void InstallTranslationRouteHandlers()
{
    InstallRouteHandlers(std::make_shared<TranslationRouteHandlers>(CurrentRouteHandlers()));
}

}  // namespace server
