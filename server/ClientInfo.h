// The client record that every translation, scan and browse request fills from its ticket.
#pragma once

#include <cstdint>
#include <string>

namespace server {

struct ClientInfo {
    // The peer's dotted IPv4 address, or "error :" and a WinSock error number; filled only while request
    // logging is on.
    std::string clientAddress;
    std::u16string ticket;
    // The whole ticket, or for a dated ticket the text before its "]".
    std::u16string clientName;
    // "?" until the ticket check names it: "SOAP", "WebSite", "IE Addin", "Application", "Test", "Kivno",
    // "Tamblore"; the request option "Origin" may replace it afterwards.
    std::string clientKind;
    // The account of a SOAP account ticket, else -1.
    std::int32_t accountNumber = -1;
    // Set by "ScanSentences": the language checks then skip the target language, the account and the engine.
    bool scanRequest = false;
};

}  // namespace server
