// The service's entries in the event log.
#pragma once

#include <string_view>

namespace server {

// The service name, which is also the source of its event-log entries.
inline constexpr std::string_view kServiceName = "HGX Wendlemark Server";

// Writes one information entry of at most 255 characters under the service name.
void LogEvent(std::string_view text);

}  // namespace server
