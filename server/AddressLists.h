// The refused tickets, blocked client addresses and accepted web-site addresses of the server key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace server {

// Copies of the lists, each read once from its subkey ("Deadbeats", "Blocked", "WebSiteIPs").
std::vector<std::string> GetDeadbeats();
std::vector<std::string> GetBlockedAddresses();
std::vector<std::string> GetWebSiteIPs();

// Whether the ticket (converted to the system code page) contains any "Deadbeats" entry.
bool ContainsDeadbeat(std::u16string_view ticket);
// Whether the address equals a "Blocked" entry exactly (case counts).
bool IsBlockedAddress(std::string_view address);

// Forgets the lists read so far, so that a test can start from a fresh read.
void ResetAddressListsForTesting();

}  // namespace server
