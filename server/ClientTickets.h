// Client tickets: reading one from a request, the check with its kinds, prefixes and date test, and issuing
// dated tickets.
#pragma once

#include "server/ClientInfo.h"
#include "server/TicketDates.h"

#include <chrono>
#include <string>
#include <string_view>

namespace server {

// The text of the element "t:TicketValue", or when that is empty of "TicketValue".
std::u16string GetTicketValue(std::u16string_view body);

// Whether the client's ticket is accepted; sets the client kind, for a dated ticket the client name (the text
// before its "]"), and for an "s:" ticket the account number. Reads the address lists, the account test and
// the ticket-date keys of the settings, and today's local date. Never throws: whatever cannot be checked is
// refused.
bool CheckServiceTicket(ClientInfo& client);

// Whether the text has the form the "A:" and "C:" tickets need: no blank, one "@" with a character before it,
// a "." after it with a character between, and at least one character after that ".".
bool HasEmailForm(std::u16string_view text);

// A dated ticket: the prefix and client name, "]", then the scrambled "YYYY-MM-DD" of the last day before
// the ticket runs out (it is still accepted on the day after) and its check character. Throws
// std::invalid_argument for a prefix that is not dated ("s:", "A:", "C:"), a text shorter than the prefix, a
// name holding "<", "&" or a control character, or a year that is not of four digits.
std::u16string IssueTicket(std::u16string_view prefixAndName, std::chrono::year_month_day date,
                           const TicketDateKey& key);

}  // namespace server
