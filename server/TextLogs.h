// The server's text logs in the program folder: appending under one lock per file, the error log, the last
// answer, and moving a run's logs into "Logs" at the first connection.
#pragma once

#include <string>
#include <string_view>

namespace server {

// Names after the program folder.
inline constexpr std::string_view kErrorLogName = "\\ErrorLog.txt";
inline constexpr std::string_view kTranslationLogName = "\\TranslationLog.txt";
inline constexpr std::string_view kBrowsingLogName = "\\BrowsingLog.txt";
inline constexpr std::string_view kLastResponseName = "\\LastResponse.xml";

// The program folder followed by the name.
std::string ProgramFilePath(std::string_view name);

// Appends the text to the named log of the program folder under that file's own lock; every LF is stored as
// CR LF, as a text-mode file stores it. The file is opened for this append only. Failures are ignored.
// Writes regardless of the request-logging switch: callers that depend on it check it first.
void AppendToLogFile(std::string_view name, std::string_view text);

// Appends the text (the caller supplies the "\n") to "ErrorLog.txt" while request logging is on.
void AppendToErrorLog(std::string_view text);

// While request logging is on, writes the UTF-8 answer text as UTF-16 with a byte-order mark to
// "LastResponse.xml". Failures are ignored.
void SaveLastResponse(std::string_view utf8);

// Moves the named log into "Logs" under the pattern (a name such as "\Logs\ErrorLog%d.txt" whose "%d"
// becomes an unused number), under the log's lock. A missing or unreadable log leaves nothing behind.
void RotateLog(std::string_view name, std::string_view pattern);
// The three logs and their patterns.
void RotateErrorLog();
void RotateRequestLogs();

// Sends the registry's and the engine layer's error lines to "ErrorLog.txt" through the appender.
void InstallErrorLogReporters();

}  // namespace server
