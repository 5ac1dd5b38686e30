// The preflight of translation and scan requests, and the connection's ticket members.
#include "server/RequestPreflight.h"

#include "foundation/TimeUtilities.h"
#include "platform/ProgramFolder.h"
#include "server/AddressLists.h"
#include "server/ClientTickets.h"
#include "server/HTTPConnectionThread.h"
#include "server/InvalidTicketText.h"
#include "server/ServerSettings.h"
#include "server/TextLogHooks.h"
#include "text/AnsiText.h"

namespace server {
namespace {

void SaveBlockedRequest(std::u16string_view body)
{
    try {
        WriteUtf16File(platform::ProgramFolder() + "/Logs/Blocked Request.xml", MaskTicketsInDocument(body));
    } catch (...) {
        // A dump that cannot be written does not change the refusal.
    }
}

}  // namespace

std::string TicketRefusalLine(const ClientInfo& client)
{
    // A dated ticket's name is what masking keeps anyway; anything else is the ticket and is masked.
    std::string name = text::WideToAnsi(client.clientName != client.ticket ? std::u16string(client.clientName)
                                                                          : MaskTicket(client.ticket));
    // The name comes from the client: no control character may break the line apart.
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 0x20) {
            c = ' ';
        }
    }
    return "REJECTED\t" + client.clientAddress + "\t" + name + "\t" + " at " + foundation::FormatTimestamp(true) +
           "\n";
}

ClientInfo PreflightClient(std::u16string_view body, const std::function<std::string()>& peerAddress)
{
    ClientInfo client;
    client.clientKind = "?";
    if (IsRequestLoggingEnabled()) {
        client.clientAddress = peerAddress();
    }
    client.ticket = GetTicketValue(body);
    client.clientName = client.ticket;
    if (IsAuthenticationRequired() && !CheckServiceTicket(client)) {
        try {
            AppendToErrorLog(TicketRefusalLine(client));
        } catch (...) {
            // Writing the line never stops the refusal.
        }
        if (IsBlockedAddress(client.clientAddress) && ShouldLogLastRequest()) {
            SaveBlockedRequest(body);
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
        SetLogFileNames("\\TranslationLog.txt", "\\ErrorLog.txt");
    }
    return PreflightClient(body, [this] { return GetPeerAddress(); });
}

}  // namespace server
