// The rule for the peers of web-page fetches.
#include "server/WebPageFetchPolicy.h"

#include "foundation/RegistryPrefs.h"
#include "platform/IpAddresses.h"
#include "server/ServerSettings.h"
#include "text/AsciiCase.h"

namespace server {

bool IsWebPageAddress(std::string_view address)
{
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (address.size() > scheme.size() && text::EqualsIgnoreAsciiCase(address.substr(0, scheme.size()), scheme)) {
            return address[scheme.size()] != '/';
        }
    }
    return false;
}

bool AllowsPrivateWebPageAddresses()
{
    return foundation::Registry(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath)
        .ReadBool("AllowPrivateWebPageAddresses", false);
}

bool IsAllowedWebPagePeer(const std::string& address, int port)
{
    if (!AllowsPrivateWebPageAddresses()) {
        return platform::IsPublicInternetAddress(address);
    }
    // This server's own pages answer a loopback peer as an administrator: the server must not ask itself.
    bool dynamic = false;
    return !(platform::IsThisMachineAddress(address) && port == GetListenPortSettings(dynamic));
}

}  // namespace server
