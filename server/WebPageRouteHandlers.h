// The route handler of web-page translation (a GET whose path begins with "?"); every other route goes to
// the handlers it was stacked on.
#pragma once

#include "server/RouteHandlers.h"

#include <memory>

namespace server {

class WebPageRouteHandlers : public RouteHandlers {
public:
    // next: the handlers of the other routes (null: the default set).
    explicit WebPageRouteHandlers(std::shared_ptr<RouteHandlers> next = nullptr);

    bool Handle(Route route, HTTPConnectionThread& connection, const std::u16string& argument, bool flag) override;
    std::optional<std::u16string> HandleTranslation(HTTPConnectionThread& connection, const std::u16string& body,
                                                    bool raw) override;
    void RecordCommandStats(HTTPConnectionThread& connection, bool handled) override;
    std::u16string GetInstalledLanguagePairsXml(bool withTwoHopPairs) override;
    void WarmUpServer() override;

private:
    std::shared_ptr<RouteHandlers> next_;
};

// Stacks the web-page handler on the handlers in force.
void InstallWebPageRouteHandlers();

}  // namespace server
