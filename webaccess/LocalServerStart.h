// Whether the translation host can be used now: always for a remote host; for a local installation when
// the local server runs (the program may install a starter that also starts it).
#pragma once

#include <functional>

namespace webaccess {

bool StartLocalServerIfNeeded();

// Replaces the answer for a local installation; an empty function restores the built-in probe of the
// local server's status page. Returns the previous starter.
using LocalServerStarter = std::function<bool()>;
LocalServerStarter SetLocalServerStarter(LocalServerStarter starter);

}  // namespace webaccess
