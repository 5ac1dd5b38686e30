// The pages that control the process ("Quit.htm", "MinimizeMemoryUsage.htm", "ResetCaches"), the shutdown,
// and the installation of every page of the status family.
#include "server/StatusPages.h"

#include "server/EnginePool.h"
#include "server/EventLog.h"
#include "server/HTTPConnectionThread.h"
#include "server/LogLines.h"
#include "server/PageHandlers.h"
#include "server/TextLogs.h"
#include "platform/ProcessExit.h"

#include <mutex>

namespace server {
namespace {

// Answers the pages that control the server process and keeps the hooks that other code plugs into
// them. InstallStatusPages registers one handler per route, and each handler works on the
// connection it is given, either through one of the Handle members below or by sending a status
// page. A cache reset goes through the installed hook, while quitting and minimizing memory call
// ResetEngineCaches directly. The hooks are shared by all connections, so they are replaced and
// copied under this mutex.
std::mutex hooksLock;
StatusPageHooks installedHooks;  // guarded by hooksLock

}  // namespace

// Paths are compared exactly, including case. On false, type and details keep the values the
// caller gave them.
bool StatusPageTypeOf(std::u16string_view path, int& type, bool& details)
{
    struct Page {
        std::u16string_view path;
        int type;
        bool details;
    };
    static constexpr Page kPages[] = {
        {u"Status.htm", kPlainStatusPage, false},
        {u"StatusAndRebootIfBad.htm", kRebootIfBadPage, false},
        {u"Reboot.htm", kRebootPage, false},
        {u"StatusAndRefresh.htm", kRefreshingStatusPage, true},
    };
    for (const Page& page : kPages) {
        if (page.path == path) {
            type = page.type;
            details = page.details;
            return true;
        }
    }
    return false;
}

void InstallStatusPageHooks(StatusPageHooks hooks)
{
    std::lock_guard lock(hooksLock);
    installedHooks = std::move(hooks);
}

StatusPageHooks CurrentStatusPageHooks()
{
    // Returns a copy, so the caller can run a hook after the lock is released.
    std::lock_guard lock(hooksLock);
    return installedHooks;
}

void InstallStatusPages()
{
    InstallPageHandler(Route::StatusPage, [](HTTPConnectionThread& connection, const std::u16string& path) {
        int type = kPlainStatusPage;
        bool details = false;
        if (!StatusPageTypeOf(path, type, details)) {
            return false;
        }
        connection.SendStatusPage(u"", type, details);
        return true;
    });
    InstallPageHandler(Route::ResetCaches, [](HTTPConnectionThread& connection, const std::u16string&) {
        // The reset comes first, so the status page is built after it.
        connection.HandleResetCaches();
        connection.SendStatusPage(u"", kPlainStatusPage, false);
        return true;
    });
    InstallPageHandler(Route::MinimizeMemoryUsage, [](HTTPConnectionThread& connection, const std::u16string&) {
        connection.HandleMinimizeMemoryUsageRequest();
        return true;
    });
    InstallPageHandler(Route::Quit, [](HTTPConnectionThread& connection, const std::u16string&) {
        connection.HandleQuit();
        return true;
    });
}

void DoShutdown()
{
    LogEvent("DoShutdown called");
    platform::ExitProcess(1);
}

void HTTPConnectionThread::HandleResetCaches()
{
    StatusPageHooks hooks = CurrentStatusPageHooks();
    // An empty hook is skipped, and the handler still answers with the status page. The call runs
    // without hooksLock, so a hook may install other hooks without deadlocking.
    if (hooks.resetCaches) {
        hooks.resetCaches();
    }
}

void HTTPConnectionThread::HandleQuit()
{
    // Has to come before the exit, which ends the process.
    ResetEngineCaches();
    platform::ExitProcess(1);
}

void HTTPConnectionThread::HandleMinimizeMemoryUsageRequest()
{
    AppendToErrorLog(kMinimizeMemoryLine);
    ResetEngineCaches();
    SendReply("", false);
}

}  // namespace server
