// The event log: information entries under a source name, written to syslog.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

// Writes one information entry; the source is the entry's identity (the syslog tag).
void ReportInformationEvent(std::string_view source, std::string_view text);

// Receives the entries in place of syslog (tests). Returns the previous writer; an empty one restores syslog.
using EventLogWriter = std::function<void(std::string_view source, std::string_view text)>;
EventLogWriter SetEventLogWriter(EventLogWriter writer);

}  // namespace platform
