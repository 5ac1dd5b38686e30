// The engine layer's error-log reporter: the default one appends whole lines to the program's error log.
#include "server/EngineErrorLog.h"

#include "server/TextLogs.h"

#include <mutex>

namespace server {

namespace {

std::mutex& ReporterLock()
{
    static std::mutex lock;
    return lock;
}

// The error log takes lines only while request logging is on.
void AppendToProgramErrorLog(const std::string& line) { AppendToErrorLog(line); }

EngineErrorReporter& Reporter()
{
    static EngineErrorReporter reporter = AppendToProgramErrorLog;
    return reporter;
}

}  // namespace

EngineErrorReporter SetEngineErrorReporter(EngineErrorReporter reporter)
{
    std::lock_guard<std::mutex> guard(ReporterLock());
    EngineErrorReporter previous = std::move(Reporter());
    Reporter() = reporter ? std::move(reporter) : EngineErrorReporter(AppendToProgramErrorLog);
    return previous;
}

void ReportEngineError(const std::string& line)
{
    std::lock_guard<std::mutex> guard(ReporterLock());
    Reporter()(line);
}

}  // namespace server
