// Ticket masking with an FNV-1a fingerprint of the secret part.
#include "server/TicketMasking.h"

#include <cstdint>
#include <cstdio>

namespace server {
namespace {

// Replaces the secret part of tickets with a short hash wherever they appear: alone, as a client
// name, in XML elements or in query values. The document and query functions only locate the
// values and pass each one to MaskTicket, so the masked form is decided in one place. The hash
// takes both bytes of every UTF-16 unit, low byte first, and depends on nothing but the text, so
// equal tickets give equal masks.
std::uint32_t Fingerprint(std::u16string_view text)
{
    std::uint32_t hash = 2166136261u;
    for (char16_t unit : text) {
        hash = (hash ^ static_cast<std::uint32_t>(unit & 0xFF)) * 16777619u;
        hash = (hash ^ static_cast<std::uint32_t>(unit >> 8)) * 16777619u;
    }
    return hash;
}

constexpr std::u16string_view kTicketElement = u"TicketValue";

}  // namespace

std::u16string MaskTicket(std::u16string_view ticket)
{
    // Without this, an empty ticket would come out as "#811c9dc5", the hash of no characters.
    if (ticket.empty()) {
        return {};
    }
    std::size_t bracket = ticket.find(u']');
    // "K:desk]xyz" keeps 7 characters, bracket included. Without a bracket at most two stay, and
    // the minimum covers a one-character ticket.
    std::size_t kept = bracket != std::u16string_view::npos ? bracket + 1 : std::min<std::size_t>(2, ticket.size());
    // Holds "#", 8 digits and the terminating null, 10 characters in all.
    char hex[16];
    std::snprintf(hex, sizeof hex, "#%08x", static_cast<unsigned>(Fingerprint(ticket.substr(kept))));
    std::u16string masked(ticket.substr(0, kept));
    for (const char* c = hex; *c != '\0'; ++c) {
        masked += static_cast<char16_t>(*c);
    }
    return masked;
}

std::u16string MaskClientName(std::u16string_view clientName, std::u16string_view ticket)
{
    // The size test comes first so that the index after the name is within the ticket. A name
    // containing "]" is not shown as it is: for "K:desk]x]y" the name "K:desk]x" would reveal part
    // of the secret.
    bool nameBeforeBracket = ticket.size() > clientName.size() && ticket.substr(0, clientName.size()) == clientName &&
                             ticket[clientName.size()] == u']' && clientName.find(u']') == std::u16string_view::npos;
    return nameBeforeBracket ? std::u16string(clientName) : MaskTicket(clientName);
}

std::u16string MaskTicketsInDocument(std::u16string_view document)
{
    std::u16string result;
    std::size_t position = 0;
    for (;;) {
        // "<t:TicketValue" and "<TicketValue" both end in "TicketValue"; the element's text is masked.
        std::size_t name = document.find(kTicketElement, position);
        if (name == std::u16string_view::npos) {
            break;
        }
        std::size_t afterName = name + kTicketElement.size();
        bool opening = (name >= 1 && document[name - 1] == u'<') ||
                       (name >= 3 && document.substr(name - 3, 3) == u"<t:");
        std::size_t close = document.find(u'>', name);
        if (!opening || close == std::u16string_view::npos || document[close - 1] == u'/') {
            // Closing tags, empty elements and mere mentions are copied through the name, which
            // also moves the search forward.
            result += document.substr(position, afterName - position);
            position = afterName;
            continue;
        }
        std::size_t end = document.find(u'<', close + 1);
        if (end == std::u16string_view::npos) {
            // An element that is never closed is masked to the end of the document.
            end = document.size();
        }
        result += document.substr(position, close + 1 - position);
        result += MaskTicket(document.substr(close + 1, end - close - 1));
        // The closing tag's "<" is left for the next pass, which copies it unchanged.
        position = end;
    }
    result += document.substr(position);
    return result;
}

std::u16string MaskTicketsInQuery(std::u16string_view query)
{
    // Both keys of a web-page query, in any case.
    std::u16string result(query);
    for (std::u16string_view key : {std::u16string_view(u"serviceticket="), std::u16string_view(u"tkt=")}) {
        std::size_t position = 0;
        for (;;) {
            // Rebuilt on each pass because a replacement can change the length. Lowering is one
            // unit for one unit, so positions found here hold in result, whose own letters keep
            // their case.
            std::u16string lower = result;
            for (char16_t& c : lower) {
                if (c >= u'A' && c <= u'Z') {
                    c = static_cast<char16_t>(c - u'A' + u'a');
                }
            }
            std::size_t found = lower.find(key, position);
            if (found == std::u16string::npos) {
                break;
            }
            std::size_t start = found + key.size();
            std::size_t end = result.find(u'&', start);
            if (end == std::u16string::npos) {
                end = result.size();
            }
            std::u16string masked = MaskTicket(std::u16string_view(result).substr(start, end - start));
            result.replace(start, end - start, masked);
            // Continues behind the masked value, so this key's search does not mask it again.
            position = start + masked.size();
        }
    }
    return result;
}

}  // namespace server
