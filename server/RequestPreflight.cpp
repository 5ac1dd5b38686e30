// The preflight of translation and scan requests, and the connection's ticket members.
#include "server/RequestPreflight.h"

#include "server/AddressLists.h"
#include "server/ClientTickets.h"
#include "server/Dumps.h"
#include "server/HTTPConnectionThread.h"
#include "server/InvalidTicketText.h"
#include "server/LogLines.h"
#include "server/ServerSettings.h"
#include "server/TextLogs.h"

namespace server {

ClientInfo PreflightClient(std::u16string_view body, const std::function<std::string()>& peerAddress)
{
    ClientInfo client;
    if (IsRequestLoggingEnabled()) {
        client.clientAddress = peerAddress();
    }
    client.ticket = GetTicketValue(body);
    client.clientName = client.ticket;
    if (IsAuthenticationRequired() && !CheckServiceTicket(client)) {
        try {
            AppendToErrorLog(FormatTicketRefusalLine(client));
        } catch (...) {
            // Writing the line never stops the refusal.
        }
        if (IsBlockedAddress(client.clientAddress) && ShouldLogLastRequest()) {
            try {
                WriteBlockedRequestDump(body);
            } catch (...) {
                // A dump that cannot be written does not change the refusal.
            }
        }
        throw InvalidTicketException();
    }
    if (IsSOAPService() && !client.ticket.empty()) {
        throw InvalidTicketException();
    }
    return client;
}

bool HTTPConnectionThread::CheckServiceTicket(ClientInfo& client) const { return server::CheckServiceTicket(client); }

ClientInfo HTTPConnectionThread::PreflightRequest(const std::u16string& body, bool /*raw*/,
                                                  const std::u16string& /*pageRequest*/)
{
    if (IsRequestLoggingEnabled()) {
        SetLogFileNames(std::string(kTranslationLogName), std::string(kErrorLogName));
    }
    return PreflightClient(body, [this] { return GetPeerAddress(); });
}

}  // namespace server
