// The server's own address, written into rewritten links so that they lead back through the server.
#pragma once

#include <string>

namespace server {

// "Server URL" when it is set, else the local server's address; found on the first call and kept.
std::u16string LinkServerAddress();

// The address of this machine's server: "http://localhost" and, for a port other than 80, ":" and the port.
std::u16string LocalServerAddress();

// Forgets the kept address, so that a test can start from a fresh read.
void ResetLinkServerAddressForTesting();

}  // namespace server
