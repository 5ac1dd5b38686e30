// The few text-log and dump writers that the connection code needs: error-log lines, the last answer, the
// input-file dumps, time stamps and the masking of client tickets.
#pragma once

#include <string>
#include <string_view>

namespace server {

// Appends the text (the caller supplies the "\n") to "ErrorLog.txt" in the program folder while request
// logging is on. Never reports a failure.
void AppendToErrorLog(std::string_view text);

// Writes the UTF-8 text, as UTF-16 with a byte-order mark, to "LastResponse.xml" while request logging is
// on. Never reports a failure.
void SaveLastResponse(std::string_view utf8);

// Writes the text whole (temporary file and rename) as UTF-16 little-endian with a byte-order mark,
// creating missing folders. Returns false on failure.
bool WriteUtf16File(const std::string& path, std::u16string_view text);

// The pattern with its "%d" replaced by random numbers from 0 to 32767 until no such file exists; the
// missing folders of the path are created.
std::string MakeUniqueTempFileName(const std::string& pattern);

// Local time as "MM/DD/YYYY", a TAB (or a blank), "HH:MM:SS".
std::string FormatTimestamp(bool tab);

// A client ticket fit for logs and dumps: the kind prefix and the client name before "]" stay, the rest
// becomes a short stable fingerprint, so equal tickets can still be matched without being readable.
std::u16string MaskTicket(std::u16string_view ticket);
// The body with the text of every "t:TicketValue" and "TicketValue" element masked.
std::u16string MaskTicketsInDocument(std::u16string_view body);

}  // namespace server
