// The localised reports of the engine lists, in the current UI language.
#pragma once

#include <string>

namespace webaccess {

// "Could not find any language pairs on %s" with the host's display name, cut to a 1000-byte buffer.
std::string NoLanguagePairsText(const std::string& host);
// "Found %d language pairs on %s", cut to a 1000-byte buffer.
std::string FoundLanguagePairsText(int count, const std::string& host);

}  // namespace webaccess
