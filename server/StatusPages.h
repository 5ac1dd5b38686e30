// The status pages and the pages that control the process: page types, the hooks of the database part,
// the watchdog's state and the installation of the page handlers.
#pragma once

#include <functional>
#include <string_view>

namespace server {

// The status page types; only the refreshing page shows the details.
enum StatusPageType : int {
    kPlainStatusPage = 0,       // "Status.htm", and the page after "ResetCaches"
    kRebootIfBadPage = 1,       // "StatusAndRebootIfBad.htm": ends the process when a connection is dead
    kRebootPage = 2,            // "Reboot.htm": always ends the process, 2 seconds after the page
    kRefreshingStatusPage = 3,  // "StatusAndRefresh.htm"
};

// The type and the details flag of a status page path; false for any other path.
bool StatusPageTypeOf(std::u16string_view path, int& type, bool& details);

// What the database part supplies to the pages; an empty hook does nothing (or counts 0).
struct StatusPageHooks {
    std::function<void()> resetCaches;         // empties the statement and account caches and reconnects
    std::function<int()> connectFailureCount;  // failed database connects since the start
};
void InstallStatusPageHooks(StatusPageHooks hooks);
StatusPageHooks CurrentStatusPageHooks();

// Installs the page handlers of the status pages, "ResetCaches", "MinimizeMemoryUsage.htm" and "Quit.htm".
void InstallStatusPages();

// Writes "DoShutdown called" to the event log and ends the process with exit code 1.
void DoShutdown();

// Whether a status page decided to end the process; once set it stays set.
bool IsRebooting();

// Forgets the rebooting flag and the engine-reset time (tests only).
void ResetWatchdogForTesting();

}  // namespace server
