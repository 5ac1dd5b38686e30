// The gates that run before a translation or scan request: the client record and the ticket check.
#pragma once

#include "server/ClientInfo.h"

#include <functional>
#include <string>
#include <string_view>

namespace server {

// The client record of a request body. While request logging is on the address comes from peerAddress.
// When "AuthenticationRequired" is set and the ticket is refused: the "REJECTED" line goes to the error
// log, the body (its tickets masked) to "Logs\Blocked Request.xml" for a blocked address with
// "LogLastRequest" on, and InvalidTicketException is thrown. With "SOAPService" set any ticket is refused.
ClientInfo PreflightClient(std::u16string_view body, const std::function<std::string()>& peerAddress);

}  // namespace server
