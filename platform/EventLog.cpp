// Event-log entries to syslog (facility daemon), or to a writer that replaced it.
#include "platform/EventLog.h"

#include <mutex>
#include <string>
#include <syslog.h>

namespace platform {
namespace {

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

EventLogWriter& Writer()
{
    static EventLogWriter writer;
    return writer;
}

}  // namespace

void ReportInformationEvent(std::string_view source, std::string_view text)
{
    std::lock_guard<std::mutex> lock(Lock());
    if (Writer()) {
        Writer()(source, text);
        return;
    }
    // openlog keeps the pointer it is given, so the tag lives as long as the process.
    static std::string tag;
    if (tag != source) {
        tag.assign(source);
        ::openlog(tag.c_str(), LOG_PID, LOG_DAEMON);
    }
    const std::string entry(text);
    ::syslog(LOG_INFO, "%s", entry.c_str());
}

EventLogWriter SetEventLogWriter(EventLogWriter writer)
{
    std::lock_guard<std::mutex> lock(Lock());
    EventLogWriter previous = std::move(Writer());
    Writer() = std::move(writer);
    return previous;
}

}  // namespace platform
