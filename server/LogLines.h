// Every line that the server writes to its text logs and status texts, formatted in one place.
//
// Each line ends in LF (stored as CR LF in the log files). Time stamps are FormatTimestamp with a TAB.
// Wide fields are converted to the system code page. Fields that come from a request cannot forge lines:
// TAB, CR and LF in them are written as "\t", "\r" and "\n". Tickets and client names are masked.
#pragma once

#include "server/ClientInfo.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// TAB, CR and LF of the text as the two characters "\t", "\r", "\n".
std::string EscapeLogField(std::string_view text);
// The same for a wide text, converted to the system code page.
std::string EscapeLogField(std::u16string_view text);

// The client's ticket and name as a log line shows them.
std::string LoggedTicket(const ClientInfo& client);
std::string LoggedClientName(const ClientInfo& client);

// What the request lines say about a translation request.
struct RequestSummary {
    std::u16string sourceLang;
    std::u16string targetLang;
    std::int32_t translatedLength = 0;   // the source text as translated, in characters
    std::int32_t lengthToTranslate = 0;
    std::string documentFormat;
    std::int32_t elapsedMilliseconds = 0;  // since the connection's thread started
};

// Status text when the prepared text is known: "starting\t..." with the prepared text last.
std::string FormatStartLine(const RequestSummary& request, const ClientInfo& client, std::string_view preparedText);
// "TranslationLog.txt": a request that ended without a refusal and was not written to the database.
std::string FormatRequestLine(const RequestSummary& request, const ClientInfo& client);
// "ErrorLog.txt": a request that ended with a refusal text.
std::string FormatRequestRefusalLine(const RequestSummary& request, const ClientInfo& client,
                                     std::string_view refusalText);
// "ErrorLog.txt": the ticket check refused a translation request, or a Browse request.
std::string FormatTicketRefusalLine(const ClientInfo& client);
std::string FormatBrowseRefusalLine(const ClientInfo& client);
// Status text of a Browse request that passed its checks, and its line in "BrowsingLog.txt".
std::string FormatBrowseStartLine(std::u16string_view sourceLang, std::u16string_view targetLang,
                                  const ClientInfo& client, std::u16string_view searchText);
std::string FormatBrowseLine(std::u16string_view sourceLang, std::u16string_view targetLang, const ClientInfo& client,
                             std::int32_t elapsedMilliseconds);
// "ErrorLog.txt": a POST command nobody knows; the ticket is the body's ticket value.
std::string FormatUnknownCommandLine(std::string_view peerAddress, std::u16string_view ticket, std::string_view path);
// "ErrorLog.txt": the translate step starts; then, for a web page, the page request text.
std::string FormatJobLine(std::string_view documentFormat, std::int32_t bodyLength, std::u16string_view sourceLang,
                          std::u16string_view targetLang);
std::string FormatPageRequestLine(std::string_view pageRequestText);
// "ErrorLog.txt": progress of a document translation.
inline constexpr std::string_view kParsingLine = "    Parsing\n";
std::string FormatMarkupCountLine(int markupRecords);
std::string FormatSentenceCountLine(int sentences);
// "ErrorLog.txt": an engine reported a failed translation.
std::string FormatBadEngineLine(std::u16string_view progId);
// "ErrorLog.txt": "MinimizeMemoryUsage.htm" was asked for.
inline constexpr std::string_view kMinimizeMemoryLine = "HandleMinimizeMemoryUsageRequest\n";
// "ErrorLog.txt": database connection attempts. The connection string is shown with its password hidden.
std::string FormatDatabaseAllocFailedLine();
std::string FormatDatabaseConnectedLine(std::string_view connectString);
std::string FormatDatabaseConnectFailedLine(std::string_view driverMessages, std::string_view connectString);
// The connection string with the value of every "PWD" / "Password" attribute replaced by asterisks.
std::string HidePassword(std::string_view connectString);
// "ErrorLog.txt": the watchdog reset the engines.
std::string FormatEngineResetLine();
// "ErrorLog.txt": a status page ends the process; each collected status text follows on its own line.
std::string FormatRebootBlock(int deadConnections, const std::vector<std::string>& statusTexts);

}  // namespace server
