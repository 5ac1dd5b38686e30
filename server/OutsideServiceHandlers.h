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
class GoogleLanguageRouteHandlers : public StackedRouteHandlers {
public:
    // next: the handlers of the other routes (null: the default set).
    explicit GoogleLanguageRouteHandlers(std::shared_ptr<RouteHandlers> next = nullptr);

    bool Handle(Route route, HTTPConnectionThread& connection, const std::u16string& argument, bool flag) override;
};

// Installs OutsideServiceBackEnds and stacks GoogleLanguageRouteHandlers on the handlers in force.
void InstallOutsideTranslationServices();

}  // namespace server
