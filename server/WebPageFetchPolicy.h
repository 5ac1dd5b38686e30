// Where the web-page translation may fetch pages from: only web addresses, and by default only servers
// of the public internet, never this server's own pages.
#pragma once

#include "platform/HttpTransport.h"

#include <string_view>

namespace server {

// True for an address that begins with "http://" or "https://" (in any case) and names a host.
bool IsWebPageAddress(std::string_view address);

// The server key's "AllowPrivateWebPageAddresses" (default 0), read on each call. While it is 0, pages
// come only from servers of the public internet; while it is 1, also from this machine and its networks,
// except from this server's own port on this machine.
bool AllowsPrivateWebPageAddresses();

// Whether a page may be fetched from the numeric address and port, by the rule above.
bool IsAllowedWebPagePeer(const std::string& address, int port);

}  // namespace server
