// Wiring the outside services into translation and routing.
#include "server/OutsideServiceHandlers.h"

#include "server/GoogleLanguageCommands.h"
#include "server/GoogleLanguages.h"
#include "server/OutsideBatchTranslation.h"
#include "server/RemoteTranslationService.h"

namespace server {

bool OutsideServiceBackEnds::IsRemoteServicePair(const std::u16string& source, const std::u16string& target)
{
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

GoogleLanguageRouteHandlers::GoogleLanguageRouteHandlers(std::shared_ptr<RouteHandlers> next)
    : next_(next ? std::move(next) : std::make_shared<RouteHandlers>())
{
}

bool GoogleLanguageRouteHandlers::Handle(Route route, HTTPConnectionThread& connection, const std::u16string& argument,
                                         bool flag)
{
    switch (route) {
    case Route::GetGoogleLanguagePairs: HandleGetGoogleLanguagePairs(connection); return true;
    case Route::GetGoogleLanguages: HandleGetGoogleLanguages(connection, flag); return true;
    default: return next_->Handle(route, connection, argument, flag);
    }
}

std::optional<std::u16string> GoogleLanguageRouteHandlers::HandleTranslation(HTTPConnectionThread& connection,
                                                                             const std::u16string& body, bool raw)
{
    return next_->HandleTranslation(connection, body, raw);
}

void GoogleLanguageRouteHandlers::RecordCommandStats(HTTPConnectionThread& connection, bool handled)
{
    next_->RecordCommandStats(connection, handled);
}

std::u16string GoogleLanguageRouteHandlers::GetInstalledLanguagePairsXml(bool withTwoHopPairs)
{
    return next_->GetInstalledLanguagePairsXml(withTwoHopPairs);
}

void GoogleLanguageRouteHandlers::WarmUpServer() { next_->WarmUpServer(); }

void InstallOutsideTranslationServices()
{
    InstallOutsideServices(std::make_shared<OutsideServiceBackEnds>());
    InstallRouteHandlers(std::make_shared<GoogleLanguageRouteHandlers>(CurrentRouteHandlers()));
}

}  // namespace server
