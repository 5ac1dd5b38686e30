// The route handlers of the translation commands ("Translation", "ScanSentences", "Browse"); every other
// route goes to the handlers they were stacked on.
#pragma once

#include "server/RouteHandlers.h"

#include <memory>

namespace server {

class TranslationRouteHandlers : public StackedRouteHandlers {
public:
    // next: the handlers of the other routes (null: the default set).
    explicit TranslationRouteHandlers(std::shared_ptr<RouteHandlers> next = nullptr);

    bool Handle(Route route, HTTPConnectionThread& connection, const std::u16string& argument, bool flag) override;
    std::optional<std::u16string> HandleTranslation(HTTPConnectionThread& connection, const std::u16string& body,
                                                    bool raw) override;
};

// Stacks the translation handlers on the handlers in force.
void InstallTranslationRouteHandlers();

}  // namespace server
