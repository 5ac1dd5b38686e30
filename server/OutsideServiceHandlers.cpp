// Wiring the outside services into translation and routing.
#include "server/OutsideServiceHandlers.h"

#include "server/GoogleLanguageCommands.h"
#include "server/GoogleLanguages.h"
#include "server/OutsideBatchTranslation.h"
#include "server/RemoteTranslationService.h"

namespace server {

// Translation and routing reach the outside services through the two classes here.
// OutsideServiceBackEnds passes each call on to a free function, and GoogleLanguageRouteHandlers
// answers two routes itself and hands the others down the chain. InstallOutsideTranslationServices
// puts both in force.
bool OutsideServiceBackEnds::IsRemoteServicePair(const std::u16string& source, const std::u16string& target)
{
    // The server:: prefix selects the free function; without it the name would find this member,
    // which would call itself without end.
    return server::IsRemoteServicePair(source, target);
}

bool OutsideServiceBackEnds::IsGoogleLanguagePair(const std::u16string& source, const std::u16string& target)
{
    return server::IsGoogleLanguagePair(source, target);
}

std::u16string OutsideServiceBackEnds::TranslateWithRemoteService(RequestContext& request, platform::Socket* socket)
{
    return TranslateBatchRemoteService(request, socket);
}

std::u16string OutsideServiceBackEnds::TranslateWithGoogle(RequestContext& request, platform::Socket* socket)
{
    return TranslateBatchGoogle(request, socket);
}

GoogleLanguageRouteHandlers::GoogleLanguageRouteHandlers(std::shared_ptr<RouteHandlers> next) : StackedRouteHandlers(std::move(next)) {}

bool GoogleLanguageRouteHandlers::Handle(Route route, HTTPConnectionThread& connection, const std::u16string& argument,
                                         bool flag)
{
    // Both language routes ignore argument, and only GetGoogleLanguages uses flag.
    switch (route) {
    case Route::GetGoogleLanguagePairs: HandleGetGoogleLanguagePairs(connection); return true;
    case Route::GetGoogleLanguages: HandleGetGoogleLanguages(connection, flag); return true;
    default: return StackedRouteHandlers::Handle(route, connection, argument, flag);
    }
}

void InstallOutsideTranslationServices()
{
    InstallOutsideServices(std::make_shared<OutsideServiceBackEnds>());
    // The handlers in force are fetched first and become the next layer, so a second call would
    // stack another layer on this one.
    InstallRouteHandlers(std::make_shared<GoogleLanguageRouteHandlers>(CurrentRouteHandlers()));
}

}  // namespace server
