// The refused-ticket, blocked-address and web-site lists, each read once from its subkey of the server key.
#include "server/AddressLists.h"

#include "foundation/RegistryPrefs.h"
#include "platform/CodePages.h"
#include "server/OnceValue.h"

namespace server {
namespace {

using List = std::vector<std::string>;

List ReadList(const char* subKey, const char* name)
{
    foundation::Registry key(foundation::HKEY_LOCAL_MACHINE, std::string(foundation::kServerKeyPath) + "\\" + subKey);
    List list;
    foundation::ReadStringList(key, name, list);
    return list;
}

OnceValue<List> deadbeats;
OnceValue<List> blocked;
OnceValue<List> webSiteIPs;

const List& Deadbeats() { return deadbeats.Get([] { return ReadList("Deadbeats", "DeadBeats"); }); }
const List& Blocked() { return blocked.Get([] { return ReadList("Blocked", "Blocked"); }); }

}  // namespace

List GetDeadbeats() { return Deadbeats(); }
List GetBlockedAddresses() { return Blocked(); }
List GetWebSiteIPs() { return webSiteIPs.Get([] { return ReadList("WebSiteIPs", "WebSiteIP"); }); }

bool ContainsDeadbeat(std::u16string_view ticket)
{
    std::string narrow = platform::WideToMultiByte(platform::SystemCodePage(), ticket);
    for (const std::string& entry : Deadbeats()) {
        if (narrow.find(entry) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool IsBlockedAddress(std::string_view address)
{
    for (const std::string& entry : Blocked()) {
        if (entry == address) {
            return true;
        }
    }
    return false;
}

void ResetAddressListsForTesting()
{
    deadbeats.Reset();
    blocked.Reset();
    webSiteIPs.Reset();
}

}  // namespace server
