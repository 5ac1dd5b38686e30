// The version page: the server's version text and its optional abilities, as XML in an HTML page.
#pragma once

#include <string>

namespace server {

// The server's version and build text.
std::u16string VersionText();

// The version page (built on the first call).
std::u16string BuildVersionInfoXml();

}  // namespace server
