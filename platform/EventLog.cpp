// Event-log entries through syslog, or through the sink a test installed.
#include "platform/EventLog.h"

#include <mutex>
#include <string>
#include <syslog.h>

namespace platform {
namespace {

std::mutex eventLock;
EventSink installedSink;  // guarded by eventLock
// openlog keeps the pointer to its ident, so the text lives here for as long as it is in use.
std::string openedSource;  // guarded by eventLock

}  // namespace

void ReportEvent(std::string_view source, std::string_view text)
{
    std::lock_guard lock(eventLock);
    if (installedSink) {
        installedSink(source, text);
        return;
    }
    if (openedSource != source) {
        openedSource.assign(source);
        ::openlog(openedSource.c_str(), LOG_PID, LOG_DAEMON);
    }
    // The text is an argument, never the format.
    ::syslog(LOG_DAEMON | LOG_INFO, "%.*s", static_cast<int>(text.size()), text.data());
}

EventSink SetEventSinkForTesting(EventSink sink)
{
    std::lock_guard lock(eventLock);
    EventSink previous = std::move(installedSink);
    installedSink = std::move(sink);
    return previous;
}

}  // namespace platform
