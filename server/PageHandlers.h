// GET pages that parts of the server install by route; the default route handlers consult them.
#pragma once

#include "server/RouteHandlers.h"

#include <functional>
#include <string>

namespace server {

// Answers the page itself (the argument is the path) and returns true; false answers 404.
using PageHandler = std::function<bool(HTTPConnectionThread& connection, const std::u16string& path)>;

// Installs the handler of the route; an empty handler removes it.
void InstallPageHandler(Route route, PageHandler handler);
// The handler of the route, empty when none is installed.
PageHandler FindPageHandler(Route route);

}  // namespace server
