// The event log: information entries under a source name, written to syslog.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

// Writes one information entry (facility daemon) under the source name. Never fails to the caller.
void ReportEvent(std::string_view source, std::string_view text);

// Receives the entries in place of syslog (tests); an empty sink restores syslog. Answers the previous sink.
using EventSink = std::function<void(std::string_view source, std::string_view text)>;
EventSink SetEventSinkForTesting(EventSink sink);

}  // namespace platform
