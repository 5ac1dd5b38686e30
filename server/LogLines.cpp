// The log-line formatters: fields escaped and converted, tickets masked, time stamps of the local clock.
#include "server/LogLines.h"

#include "server/TicketMasking.h"
#include "foundation/TimeUtilities.h"
#include "platform/CodePages.h"

#include <cctype>

namespace server {
namespace {

// Formats the server's log records as strings; writing them is left to the caller. Most request
// records are TAB-separated fields ended by LF, built by TabLine or by hand, while the others are
// short sentences. Text from outside goes through EscapeLogField so that it cannot break a record,
// wide text is first converted to the system code page, and tickets and passwords are masked
// before they are escaped. The reboot block is the exception and takes its status texts as they
// are.
std::string Narrow(std::u16string_view text) { return platform::WideToMultiByte(platform::SystemCodePage(), text); }

std::string Timestamp() { return foundation::FormatTimestamp(true); }

// Joins the fields with TABs and ends the line with LF.
std::string TabLine(std::initializer_list<std::string_view> fields)
{
    std::string line;
    // A flag and not a test for an empty line, because the first field may itself be empty: the
    // fields "" and "de" must give "\tde\n" to keep their columns.
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) {
            line += '\t';
        }
        line += field;
        first = false;
    }
    line += '\n';
    return line;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter because tolower is undefined for negative values, which a plain char
        // above 127 can have.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

// A TAB inside a field would shift the columns after it and a line break would split the record,
// so the three characters are written as a backslash and a letter.
std::string EscapeLogField(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\t': escaped += "\\t"; break;
        case '\r': escaped += "\\r"; break;
        case '\n': escaped += "\\n"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string EscapeLogField(std::u16string_view text) { return EscapeLogField(Narrow(text)); }

// Masked first, so that MaskTicket sees the ticket as the client sent it and not its escaped form.
std::string LoggedTicket(const ClientInfo& client) { return EscapeLogField(MaskTicket(client.ticket)); }

std::string LoggedClientName(const ClientInfo& client)
{
    // The ticket is passed along with the name, so the masking can take both into account.
    return EscapeLogField(MaskClientName(client.clientName, client.ticket));
}

// The only request line that starts with a word of its own, "starting"; it has no translated
// length or elapsed time, since the work still lies ahead.
std::string FormatStartLine(const RequestSummary& request, const ClientInfo& client, std::string_view preparedText)
{
    return TabLine({"starting", EscapeLogField(request.sourceLang), EscapeLogField(request.targetLang),
                    std::to_string(request.lengthToTranslate), EscapeLogField(request.documentFormat),
                    EscapeLogField(client.clientAddress), LoggedTicket(client), Timestamp(),
                    EscapeLogField(preparedText)});
}

std::string FormatRequestLine(const RequestSummary& request, const ClientInfo& client)
{
    return TabLine({EscapeLogField(request.sourceLang), EscapeLogField(request.targetLang),
                    std::to_string(request.translatedLength), std::to_string(request.lengthToTranslate),
                    EscapeLogField(request.documentFormat), EscapeLogField(client.clientAddress), LoggedTicket(client),
                    std::to_string(request.elapsedMilliseconds), Timestamp()});
}

std::string FormatRequestRefusalLine(const RequestSummary& request, const ClientInfo& client,
                                     std::string_view refusalText)
{
    std::string line = FormatRequestLine(request, client);
    // Takes off the LF that TabLine added, so that the refusal text becomes one more field of the
    // same line.
    line.pop_back();
    return "REJECTED\t" + line + "\t" + EscapeLogField(refusalText) + "\n";
}

std::string FormatTicketRefusalLine(const ClientInfo& client)
{
    return "REJECTED\t" + EscapeLogField(client.clientAddress) + "\t" + LoggedClientName(client) + "\t" + " at " +
           Timestamp() + "\n";
}

std::string FormatBrowseRefusalLine(const ClientInfo& client)
{
    // An empty last field: the line ends in a TAB before its LF, as the browse line does.
    return "REJECTED\t" + EscapeLogField(client.clientAddress) + "\t" + LoggedTicket(client) + "\t" + "\n";
}

std::string FormatBrowseStartLine(std::u16string_view sourceLang, std::u16string_view targetLang,
                                  const ClientInfo& client, std::u16string_view searchText)
{
    return TabLine({"starting browse", EscapeLogField(sourceLang), EscapeLogField(targetLang),
                    EscapeLogField(client.clientAddress), LoggedTicket(client), EscapeLogField(searchText),
                    Timestamp()});
}

std::string FormatBrowseLine(std::u16string_view sourceLang, std::u16string_view targetLang, const ClientInfo& client,
                             std::int32_t elapsedMilliseconds)
{
    // The line ends in a TAB before its LF.
    return TabLine({EscapeLogField(sourceLang), EscapeLogField(targetLang), EscapeLogField(client.clientAddress),
                    LoggedTicket(client), std::to_string(elapsedMilliseconds), Timestamp(), ""});
}

std::string FormatUnknownCommandLine(std::string_view peerAddress, std::u16string_view ticket, std::string_view path)
{
    return "UNKNOWN COMMAND\t" + EscapeLogField(peerAddress) + "\t" + EscapeLogField(MaskTicket(ticket)) + "\t" +
           EscapeLogField(path) + "\t" + Timestamp() + "\t" + "\n";
}

// Separated by commas and labels instead of TABs, for example "html, size 120, lp en,de, time "
// followed by the time stamp.
std::string FormatJobLine(std::string_view documentFormat, std::int32_t bodyLength, std::u16string_view sourceLang,
                          std::u16string_view targetLang)
{
    return EscapeLogField(documentFormat) + ", size " + std::to_string(bodyLength) + ", lp " +
           EscapeLogField(sourceLang) + "," + EscapeLogField(targetLang) + ", time " + Timestamp() + "\n";
}

std::string FormatPageRequestLine(std::string_view pageRequestText)
{
    return "URL = " + EscapeLogField(pageRequestText) + "\n";
}

std::string FormatMarkupCountLine(int markupRecords)
{
    return "     Modifying Links and finding sentence length for " + std::to_string(markupRecords) + " markup\n";
}

std::string FormatSentenceCountLine(int sentences)
{
    return "     translating " + std::to_string(sentences) + " senntences\n";
}

std::string FormatBadEngineLine(std::u16string_view progId)
{
    return "removing bad engine " + EscapeLogField(progId) + " at " + Timestamp() + " because of bad translation\n";
}

std::string FormatDatabaseAllocFailedLine() { return "failed to alloc sql  at " + Timestamp() + "\n"; }

std::string FormatDatabaseConnectedLine(std::string_view connectString)
{
    // The password is hidden in the raw string, before escaping, so that the "=" and ";" structure
    // is read as it was given.
    return "Successfully connected  to db at " + Timestamp() + " using  " + EscapeLogField(HidePassword(connectString)) +
           "\n";
}

std::string FormatDatabaseConnectFailedLine(std::string_view driverMessages, std::string_view connectString)
{
    // Driver messages may contain line breaks; escaping keeps the failure on one line.
    return "failed (" + EscapeLogField(driverMessages) + ") to connect to db at " + Timestamp() + " using " +
           EscapeLogField(HidePassword(connectString)) + "\n";
}

// Copies the string piece by piece and replaces only the values of PWD and Password.
// "DSN=x;PWD={a;b};" becomes "DSN=x;PWD=********;": the ";" inside the braces belongs to the
// value, and separators are copied by the branch for pieces without "=".
std::string HidePassword(std::string_view connectString)
{
    // Attributes are "key=value" separated by ";"; a value in braces may itself hold ";" ("}}" is one "}").
    std::string result;
    std::size_t position = 0;
    while (position < connectString.size()) {
        std::size_t equals = connectString.find('=', position);
        std::size_t semicolon = connectString.find(';', position);
        // No "=" before the next ";": the piece is copied with its ";". The end lies past position
        // in either case, so the loop always moves on.
        if (equals == std::string_view::npos || (semicolon != std::string_view::npos && semicolon < equals)) {
            std::size_t end = semicolon == std::string_view::npos ? connectString.size() : semicolon + 1;
            result += connectString.substr(position, end - position);
            position = end;
            continue;
        }
        std::string_view key = Trim(connectString.substr(position, equals - position));
        std::size_t valueStart = equals + 1;
        std::size_t valueEnd = valueStart;
        // Blanks are skipped only to find an opening brace; valueStart stays put, so they are
        // copied along with a value that is not hidden.
        while (valueEnd < connectString.size() && connectString[valueEnd] == ' ') {
            ++valueEnd;
        }
        if (valueEnd < connectString.size() && connectString[valueEnd] == '{') {
            ++valueEnd;
            while (valueEnd < connectString.size()) {
                if (connectString[valueEnd] == '}') {
                    // A doubled brace is part of the value, so "{a}};b}" ends at its last brace
                    // and not at the ";".
                    if (valueEnd + 1 < connectString.size() && connectString[valueEnd + 1] == '}') {
                        valueEnd += 2;
                        continue;
                    }
                    ++valueEnd;
                    break;
                }
                ++valueEnd;
            }
        }
        // Anything between the closing brace and the next ";" still counts as value and is hidden
        // with it. Without a further ";", find gives npos and the minimum is the end of the
        // string; an unclosed brace also runs to there.
        valueEnd = std::min(connectString.find(';', valueEnd), connectString.size());
        result += connectString.substr(position, valueStart - position);
        if (EqualsNoCase(key, "PWD") || EqualsNoCase(key, "Password")) {
            // A fixed number of asterisks, so the length of the password does not show.
            result += "********";
        } else {
            result += connectString.substr(valueStart, valueEnd - valueStart);
        }
        // Stops on the ";" itself, which the next round copies as a piece of its own.
        position = valueEnd;
    }
    return result;
}

std::string FormatEngineResetLine() { return "reset blessed engines at " + Timestamp() + " for automatic reset\n"; }

std::string FormatRebootBlock(int deadConnections, const std::vector<std::string>& statusTexts)
{
    std::string block = "REBOOTING at \t" + Timestamp() + ", connections =  " + std::to_string(deadConnections) + "\n";
    for (const std::string& status : statusTexts) {
        // Added unescaped with an LF after each, so a status text may span several lines of the
        // block.
        block += status;
        block += "\n";
    }
    return block;
}

}  // namespace server
