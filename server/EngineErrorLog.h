// Where the engine layer reports why an engine could not be made: a replaceable reporter of log lines.
#pragma once

#include <functional>
#include <string>

namespace server {

// Receives one line (ending in LF) for the error log.
using EngineErrorReporter = std::function<void(const std::string& line)>;

// Installs a reporter and answers the previous one. The default appends the line to "ErrorLog.txt" in the
// program folder while request logging is on (AppendToErrorLog).
EngineErrorReporter SetEngineErrorReporter(EngineErrorReporter reporter);

void ReportEngineError(const std::string& line);

}  // namespace server
