// The kept server address of rewritten links.
#include "server/LinkServerAddress.h"

#include "foundation/CodePageConversion.h"
#include "server/OnceValue.h"
#include "server/ServerSettings.h"

namespace server {
namespace {

OnceValue<std::u16string>& Kept()
{
    // Never deleted, so the value stays usable while other static objects are destroyed at exit.
    static auto* kept = new OnceValue<std::u16string>;
    return *kept;
}

}  // namespace

std::u16string LinkServerAddress()
{
    return Kept().Get([] {
        const std::string configured = ServerURL();
        return configured.empty() ? LocalServerAddress() : foundation::AnsiToWide(configured);
    });
}

std::u16string LocalServerAddress()
{
    bool dynamic = false;
    const int port = GetListenPortSettings(dynamic);
    std::string address = "http://localhost";
    if (port != 80) {
        address += ":" + std::to_string(port);
    }
    return foundation::AnsiToWide(address);
}

void ResetLinkServerAddressForTesting() { Kept().Reset(); }

}  // namespace server
