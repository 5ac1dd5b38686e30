// The version page: the server's version text and its optional abilities, as XML in an HTML page.
#pragma once

#include <string>

namespace server {

// The version and build of the server, e.g. "1.0 (01/01/2025) - built: Jan  5 2025, 10:11:12".
std::string GetVersionText();

// The version page, built on the first call from the server key's "Supports..." settings and kept for the
// life of the process; the first build also stores it in the local host-features cache.
std::u16string BuildVersionInfoXml();

// Forgets the kept page, so that a test can build it again from other settings.
void ResetVersionInfoForTesting();

}  // namespace server
