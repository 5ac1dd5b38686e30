// What a request's ticket says about its client: the record that the ticket check fills and the logs read.
#pragma once

#include <cstdint>
#include <string>

namespace server {

struct ClientInfo {
    std::string clientAddress;       // dotted peer address, or "error :" and a WinSock number; only while logging
    std::u16string ticket;           // the request's ticket value
    std::u16string clientName;       // the whole ticket, or for a dated ticket its text before "]"
    std::string clientKind = "?";    // "SOAP", "WebSite", "IE Addin", "Application", "Test", ... once checked
    std::int32_t accountNumber = -1; // the account of a SOAP account ticket
    bool scanRequest = false;        // set by "ScanSentences"
};

}  // namespace server
