// Whether the translation host can be used now: always for a remote host; for a local installation once the
// local-server loader has started or shared the local server (a program or test may install its own starter).
#pragma once

#include <functional>

namespace webaccess {

bool StartLocalServerIfNeeded();

// Replaces the answer for a local installation; an empty function restores the local-server loader.
// Returns the previous starter.
using LocalServerStarter = std::function<bool()>;
LocalServerStarter SetLocalServerStarter(LocalServerStarter starter);

}  // namespace webaccess
