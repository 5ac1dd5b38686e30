// The ticket check in its fixed order: the general refusals, then the test of the ticket's kind.
#include "server/ClientTickets.h"

#include "server/AddressLists.h"
#include "server/SoapAccountCheck.h"
#include "text/AnsiText.h"
#include "text/ElementReading.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace server {
namespace {

// Decides whether the ticket sent with a request is accepted, and builds new dated tickets. The
// check first applies refusals common to all kinds, then lets the two-character prefix choose one
// of four tests, and any exception on the way becomes a refusal. The tests share the ClientInfo
// record: they read the ticket and address from it and write back kind, name and account number,
// some of it even when the ticket is then refused. Issuing writes the same "name]scrambled date"
// layout that the dated test takes apart.
enum class TicketTest { Account, WebSite, Dated, Email };

struct TicketKind {
    std::u16string_view prefix;
    const char* kind;
    TicketTest test;
};

// Prefixes compare exactly, with case; every other ticket is of kind "?" and takes the dated test.
constexpr TicketKind kTicketKinds[] = {
    {u"s:", "SOAP", TicketTest::Account},         {u"W:", "WebSite", TicketTest::WebSite},
    {u"a:", "IE Addin", TicketTest::Dated},       {u"c:", "Application", TicketTest::Dated},
    {u"A:", "IE Addin", TicketTest::Email},       {u"C:", "Application", TicketTest::Email},
    {u"S:", "SOAP", TicketTest::Dated},           {u"T:", "Test", TicketTest::Dated},
    {u"X:", "Kivno", TicketTest::Dated},          {u"P:", "Tamblore", TicketTest::Dated},
};

constexpr bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Leading white space and a sign allowed, reading stops at the first non-digit, 0 without a digit.
long ReadLeadingInteger(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    long value = 0;
    // The bound on value stops reading after at most nine significant digits, so the largest
    // result is 999999999 and a 32-bit long can't overflow.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 100000000; ++i) {
        value = value * 10 + (text[i] - u'0');
    }
    return negative ? -value : value;
}

// Whether the text is a dotted IPv4 address (four decimal numbers up to 255) in 192.168.0.0/16.
bool IsInPrivate192168(std::string_view address)
{
    int parts[4] = {};
    int count = 0;
    int digits = 0;
    for (char c : address) {
        if (c == '.') {
            // The count goes up with each dot, and a fourth dot returns before parts[4] could be
            // touched. An empty part, as in "192..1.1", is refused by the digits test.
            if (digits == 0 || ++count == 4) {
                return false;
            }
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < 3) {
            parts[count] = parts[count] * 10 + (c - '0');
            ++digits;
        } else {
            return false;
        }
    }
    // Three dots and a digit after the last one are needed, so "192.168.1." fails here.
    if (count != 3 || digits == 0) {
        return false;
    }
    return parts[0] == 192 && parts[1] == 168 && parts[2] <= 255 && parts[3] <= 255;
}

bool IsWebSiteAddress(const std::string& address)
{
    // The list is fetched anew for each check. Its entries must equal the address text exactly,
    // while the private range is accepted without being listed.
    const std::vector<std::string> sites = GetWebSiteIPs();
    return std::find(sites.begin(), sites.end(), address) != sites.end() || IsInPrivate192168(address);
}

// Needs a ticket that isn't empty, because size() - 1 would wrap; CheckTicket has already refused
// those of two characters or fewer.
bool PassesDatedTest(ClientInfo& client)
{
    const std::u16string& ticket = client.ticket;
    // The final character is never the separator.
    const std::size_t bracket = std::u16string_view(ticket).substr(0, ticket.size() - 1).rfind(u']');
    if (bracket == std::u16string_view::npos) {
        return false;
    }
    // The name keeps its prefix: "c:Ann]..." gives "c:Ann". It is set before the date is read, so
    // a refused ticket still has a name. The search runs from the right, so a name may itself hold
    // "]".
    client.clientName = ticket.substr(0, bracket);
    const std::string date = UnscrambleTicketDate(text::WideToAnsi(std::u16string_view(ticket).substr(bracket + 1)));
    const std::optional<std::chrono::year_month_day> validThrough = ReadTicketDate(date);
    if (!validThrough) {
        return false;
    }
    // Valid through the day after its date.
    return std::chrono::sys_days{*validThrough} >= std::chrono::sys_days{LocalToday()} - std::chrono::days{1};
}

bool PassesAccountTest(ClientInfo& client)
{
    // Only the last four characters are read, so "s:991234" gives account 1234. The caller makes
    // sure that there are more than four.
    const long account = ReadLeadingInteger(std::u16string_view(client.ticket).substr(client.ticket.size() - 4));
    if (account < 0 || account > 1000000) {
        return false;
    }
    // Stored before the account check, which gets the whole client record.
    client.accountNumber = static_cast<std::int32_t>(account);
    std::string message;
    return CheckSoapAccount(client, message);
}

bool CheckTicket(ClientInfo& client)
{
    client.clientKind = "?";
    const std::u16string& ticket = client.ticket;
    // The length test comes first because the prefix and the date split below rely on it. A client
    // without a known address is refused whatever its ticket says.
    if (ticket.size() <= 2 || IsBlockedAddress(client.clientAddress) || client.clientAddress.empty() ||
        ContainsDeadbeat(ticket)) {
        return false;
    }
    const std::u16string_view prefix = std::u16string_view(ticket).substr(0, 2);
    for (const TicketKind& kind : kTicketKinds) {
        // An "s:" ticket of four characters or fewer is passed over here, so it keeps the kind "?"
        // and takes the dated test at the end.
        if (kind.prefix != prefix || (kind.test == TicketTest::Account && ticket.size() <= 4)) {
            continue;
        }
        client.clientKind = kind.kind;
        switch (kind.test) {
        case TicketTest::Account: return PassesAccountTest(client);
        // A listed address is enough by itself, and then clientName isn't set. Only other
        // addresses need a valid date.
        case TicketTest::WebSite: return IsWebSiteAddress(client.clientAddress) || PassesDatedTest(client);
        case TicketTest::Email: return HasEmailForm(std::u16string_view(ticket).substr(2));
        case TicketTest::Dated: return PassesDatedTest(client);
        }
    }
    return PassesDatedTest(client);
}

}  // namespace

std::u16string GetTicketValue(std::u16string_view body)
{
    std::u16string ticket = text::GetElementTextW(body, u"t:TicketValue");
    if (ticket.empty()) {
        ticket = text::GetElementTextW(body, u"TicketValue");
    }
    return ticket;
}

bool CheckServiceTicket(ClientInfo& client)
{
    // The address lists, the account check and the date handling may throw. Turning that into
    // false keeps a failed lookup from admitting a client.
    try {
        return CheckTicket(client);
    } catch (...) {
        return false;
    }
}

bool HasEmailForm(std::u16string_view text)
{
    std::size_t at = std::u16string_view::npos;
    std::size_t dot = std::u16string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u' ') {
            return false;
        }
        if (c == u'@') {
            if (at != std::u16string_view::npos || i == 0) {
                return false;
            }
            at = i;
        } else if (c == u'.' && at != std::u16string_view::npos && dot == std::u16string_view::npos) {
            if (i == at + 1) {
                return false;
            }
            dot = i;
        }
    }
    return dot != std::u16string_view::npos && dot + 1 < text.size();
}

std::u16string IssueTicket(std::u16string_view prefixAndName, std::chrono::year_month_day date, const TicketDateKey& key)
{
    if (prefixAndName.size() < 2) {
        throw std::invalid_argument("a ticket starts with a two-character kind prefix such as \"c:\"");
    }
    // Only the kinds whose test reads no date are refused. An unlisted prefix is let through,
    // since CheckTicket gives such tickets the dated test.
    const std::u16string_view prefix = prefixAndName.substr(0, 2);
    if (prefix == u"s:" || prefix == u"A:" || prefix == u"C:") {
        throw std::invalid_argument("tickets of the kinds \"s:\", \"A:\" and \"C:\" carry no date");
    }
    for (char16_t c : prefixAndName) {
        if (c < 0x20 || c == u'<' || c == u'&') {
            throw std::invalid_argument("a client name holds no control character, \"<\" or \"&\"");
        }
    }
    const int year = static_cast<int>(date.year());
    if (!date.ok() || year < 1000 || year > 9999) {
        throw std::invalid_argument("a ticket date is a calendar day with a four-digit year");
    }
    // The year check above keeps the text at ten characters plus the terminating null, which fits
    // the buffer.
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
    const std::string scrambled = ScrambleTicketDate(text, key);
    std::u16string ticket(prefixAndName);
    ticket += u']';
    ticket.append(scrambled.begin(), scrambled.end());
    return ticket;
}

}  // namespace server
