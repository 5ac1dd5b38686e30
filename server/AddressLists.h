// The refused tickets, blocked client addresses, accepted web-site addresses and administrative peers of the server key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace server {

// Copies of the lists, each read once from its subkey ("Deadbeats", "Blocked", "WebSiteIPs", "AdminAddresses").
std::vector<std::string> GetDeadbeats();
std::vector<std::string> GetBlockedAddresses();
std::vector<std::string> GetWebSiteIPs();
// Peers besides loopback that may ask for the pages that control the process.
std::vector<std::string> GetAdminAddresses();

// Whether the ticket (converted to the system code page) contains any "Deadbeats" entry.
bool ContainsDeadbeat(std::u16string_view ticket);
// Whether the address equals a "Blocked" entry exactly (case counts).
bool IsBlockedAddress(std::string_view address);
// Whether the address equals an "AdminAddresses" entry exactly.
bool IsAdminAddress(std::string_view address);
// Whether a peer may use what controls the process: a loopback address or an "AdminAddresses" entry.
bool IsAdministrativeAddress(std::string_view peerAddress);

// Forgets the lists read so far, so that a test can start from a fresh read.
void ResetAddressListsForTesting();

}  // namespace server
