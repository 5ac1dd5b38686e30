// Client tickets are credentials: the forms of them that logs, status texts and dumps may hold.
#pragma once

#include <string>
#include <string_view>

namespace server {

// The kind prefix and the client name up to and including "]" stay (the first two characters when there is
// no "]"); the rest becomes "#" and 8 hex digits of a stable fingerprint, so lines about one client still
// match and nothing can be replayed. An empty ticket stays empty.
std::u16string MaskTicket(std::u16string_view ticket);

// A client name as the ticket check leaves it: the text before the ticket's "]" is shown as it is; a name
// that is the whole ticket (no "]") is masked like the ticket.
std::u16string MaskClientName(std::u16string_view clientName, std::u16string_view ticket);

// The document with the text of every "t:TicketValue" and "TicketValue" element masked.
std::u16string MaskTicketsInDocument(std::u16string_view document);
// The query text with the value of every "ServiceTicket=" and "tkt=" key (any case) masked.
std::u16string MaskTicketsInQuery(std::u16string_view query);

}  // namespace server
