// The route handlers of the dictionary and engine commands; every other route goes to the handlers they were stacked on.
#pragma once

#include "server/RouteHandlers.h"

#include <memory>

namespace server {

class DictionaryRouteHandlers : public StackedRouteHandlers {
public:
    // next: the handlers of the other routes (null: the default set).
    explicit DictionaryRouteHandlers(std::shared_ptr<RouteHandlers> next = nullptr);

    bool Handle(Route route, HTTPConnectionThread& connection, const std::u16string& argument, bool flag) override;
};

// Stacks the dictionary handlers on the handlers in force, and makes "Browse" answer through the pair's
// dictionary engine.
void InstallDictionaryRouteHandlers();

}  // namespace server
