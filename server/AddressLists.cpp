// The refused-ticket, blocked-address, web-site and administrator lists, each read once from its subkey of the server key.
#include "server/AddressLists.h"

#include "foundation/RegistryPrefs.h"
#include "platform/CodePages.h"
#include "server/OnceValue.h"

namespace server {
namespace {

using List = std::vector<std::string>;

// Answers membership questions about tickets and client addresses from lists kept in the registry.
// Each list passes through ReadList on first use and is then held in its own OnceValue, so a later
// registry change is not seen until ResetAddressListsForTesting runs. The public getters return
// copies, while the checks search the held lists directly.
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
OnceValue<List> adminAddresses;

// The first argument is the subkey, the second the name looked up in it. They can differ, as
// "WebSiteIPs" and "WebSiteIP" do below, so keep both.
const List& Deadbeats() { return deadbeats.Get([] { return ReadList("Deadbeats", "DeadBeats"); }); }
const List& Blocked() { return blocked.Get([] { return ReadList("Blocked", "Blocked"); }); }
const List& Admins() { return adminAddresses.Get([] { return ReadList("AdminAddresses", "AdminAddresses"); }); }

bool ContainsExactly(const List& list, std::string_view address)
{
    for (const std::string& entry : list) {
        if (entry == address) {
            return true;
        }
    }
    return false;
}

}  // namespace

List GetDeadbeats() { return Deadbeats(); }
List GetBlockedAddresses() { return Blocked(); }
List GetWebSiteIPs() { return webSiteIPs.Get([] { return ReadList("WebSiteIPs", "WebSiteIP"); }); }
List GetAdminAddresses() { return Admins(); }

bool ContainsDeadbeat(std::u16string_view ticket)
{
    std::string narrow = platform::WideToMultiByte(platform::SystemCodePage(), ticket);
    for (const std::string& entry : Deadbeats()) {
        // A match anywhere in the ticket is enough: the entry "c12" refuses "abc123".
        if (narrow.find(entry) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool IsBlockedAddress(std::string_view address) { return ContainsExactly(Blocked(), address); }

bool IsAdminAddress(std::string_view address) { return ContainsExactly(Admins(), address); }

void ResetAddressListsForTesting()
{
    deadbeats.Reset();
    blocked.Reset();
    webSiteIPs.Reset();
    adminAddresses.Reset();
}

bool IsAdministrativeAddress(std::string_view peerAddress)
{
    return peerAddress.rfind("127.", 0) == 0 || IsAdminAddress(peerAddress);
}

}  // namespace server
