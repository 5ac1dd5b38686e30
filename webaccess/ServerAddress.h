// The host and port that a server address given to a session names.
#pragma once

#include <string>
#include <string_view>

namespace webaccess {

struct ServerAddress {
    std::string host;
    std::string portText;
    int port;
};

// "http://" keeps port 80, "https://" gives 443, anything else is a bare host on 80. A ":" then names
// the port (its leading decimal digits; none gives 0, the scheme's usual port). A path after the host
// ("/" and what follows) is ignored.
ServerAddress SplitServerAddress(std::string_view address);

}  // namespace webaccess
