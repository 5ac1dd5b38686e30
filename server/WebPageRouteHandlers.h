// The route handler of web-page translation (a GET whose path begins with "?"); every other route goes to
// the handlers it was stacked on.
#pragma once

#include "server/RouteHandlers.h"

#include <memory>

namespace server {

class WebPageRouteHandlers : public StackedRouteHandlers {
public:
    // next: the handlers of the other routes (null: the default set).
    explicit WebPageRouteHandlers(std::shared_ptr<RouteHandlers> next = nullptr);

    bool Handle(Route route, HTTPConnectionThread& connection, const std::u16string& argument, bool flag) override;
};

// Stacks the web-page handler on the handlers in force.
void InstallWebPageRouteHandlers();

}  // namespace server
