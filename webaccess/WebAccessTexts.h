// The localised texts of the HTTP client, in the current UI language.
#pragma once

#include <string>

namespace webaccess {

// "No response from server %s" with the host, cut to a 1000-byte buffer.
std::string NoResponseFromServerText(const std::string& host);
// "Error connecting to %s" with the address, cut to a 1000-byte buffer.
std::string ErrorConnectingText(const std::string& address);
// "Unknown Error".
std::string UnknownErrorText();
// "local machine", the name a local installation shows for its host.
std::string LocalMachineText();

}  // namespace webaccess
