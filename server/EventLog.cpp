// Event-log entries of the service, cut to the length an entry holds.
#include "server/EventLog.h"

#include "platform/EventLog.h"

namespace server {

void LogEvent(std::string_view text)
{
    constexpr std::size_t kLongestEntry = 255;
    platform::ReportEvent(kServiceName, text.substr(0, kLongestEntry));
}

}  // namespace server
