// The outside services put in place: the back ends that plain-text translation may choose, and the routes of
// the Google language commands stacked on the handlers in force.
#pragma once

#include "server/OutsideServices.h"
#include "server/RouteHandlers.h"

#include <memory>

namespace server {

// The vendor's service for its five pairs, the Google service for pairs beyond the engines' main list.
class OutsideServiceBackEnds : public OutsideTranslationServices {
public:
    bool IsRemoteServicePair(const std::u16string& source, const std::u16string& target) override;
    bool IsGoogleLanguagePair(const std::u16string& source, const std::u16string& target) override;
    std::u16string TranslateWithRemoteService(RequestContext& request, platform::Socket* socket) override;
    std::u16string TranslateWithGoogle(RequestContext& request, platform::Socket* socket) override;
};

// "GetGoogleLanguagePairs" and "GetGoogleLanguages"; every other route goes to the handlers stacked on.
class GoogleLanguageRouteHandlers : public RouteHandlers {
public:
    // next: the handlers of the other routes (null: the default set).
    explicit GoogleLanguageRouteHandlers(std::shared_ptr<RouteHandlers> next = nullptr);

    bool Handle(Route route, HTTPConnectionThread& connection, const std::u16string& argument, bool flag) override;
    std::optional<std::u16string> HandleTranslation(HTTPConnectionThread& connection, const std::u16string& body,
                                                    bool raw) override;
    void RecordCommandStats(HTTPConnectionThread& connection, bool handled) override;
    std::u16string GetInstalledLanguagePairsXml(bool withTwoHopPairs) override;
    void WarmUpServer() override;

private:
    std::shared_ptr<RouteHandlers> next_;
};

// Installs OutsideServiceBackEnds and stacks GoogleLanguageRouteHandlers on the handlers in force.
void InstallOutsideTranslationServices();

}  // namespace server
