// The server's uptime, advanced by the time since it was last asked for.
#pragma once

namespace server {

// Adds the time since the previous call (or since the process started) and answers the uptime in days.
double GetUptimeDays();
// The uptime in milliseconds as of the last GetUptimeDays (starts at 1).
double GetUptimeMilliseconds();

// Starts the count again from now (tests only).
void ResetUptimeForTesting();

}  // namespace server
