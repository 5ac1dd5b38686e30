// The localised text that tells a limited user why the local server cannot be started.
#pragma once

#include <string>

namespace webaccess {

// In the current UI language (English for every language without its own text), in the system code page.
std::string LimitedUserLocalServerText();

}  // namespace webaccess
