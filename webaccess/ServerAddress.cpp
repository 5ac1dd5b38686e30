// Splitting a server address into host and port.
#include "webaccess/ServerAddress.h"

namespace webaccess {

ServerAddress SplitServerAddress(std::string_view address)
{
    ServerAddress result{{}, "80", 80};
    if (address.starts_with("http://")) {
        address.remove_prefix(7);
    } else if (address.starts_with("https://")) {
        address.remove_prefix(8);
        result.portText = "443";
    }
    address = address.substr(0, address.find('/'));
    std::size_t colon = address.find(':');
    if (colon != std::string_view::npos) {
        result.portText = std::string(address.substr(colon + 1));
        address = address.substr(0, colon);
    }
    result.host = std::string(address);
    // The decimal value of the leading digits; values past the port range give no usable port.
    long port = 0;
    for (char c : result.portText) {
        if (c < '0' || c > '9') {
            break;
        }
        port = port * 10 + (c - '0');
        if (port > 65535) {
            port = -1;
            break;
        }
    }
    result.port = static_cast<int>(port);
    return result;
}

}  // namespace webaccess
