// The status page: the watchdog (engine reset, connection scan, reboot decision) and the report text.
#include "server/StatusPages.h"

#include "server/AddressLists.h"
#include "server/Answers.h"
#include "server/CommandStats.h"
#include "server/ConnectionList.h"
#include "server/ConnectionLoadStats.h"
#include "server/Dumps.h"
#include "server/EnginePool.h"
#include "server/HTTPConnectionThread.h"
#include "server/LogLines.h"
#include "server/RequestStatistics.h"
#include "server/ServerSettings.h"
#include "server/TextLogs.h"
#include "server/Uptime.h"
#include "server/VersionInfo.h"
#include "foundation/HostName.h"
#include "foundation/StringUtilities.h"
#include "platform/CodePages.h"
#include "platform/TickCount.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace server {
namespace {

// Builds the status page and acts as the server's watchdog. SendStatusPage wraps the text from
// BuildStatusReport in HTML, sends it and then ends the process if the report asked for that.
// Unless a reboot has already been decided, the report first resets the engines when due and then
// scans the connections, and the scan's dead and busy counts choose the verdict. The engine-reset
// time and the rebooting flag are shared between pages, each changed under its own lock.
std::mutex& EngineResetLock()
{
    // Allocated once and never deleted, so the lock outlives static destruction and a page still
    // running at exit can take it.
    static auto* lock = new std::mutex;
    return *lock;
}
// Tells whether lastEngineResetTick holds a real time; 0 is a valid tick, so the tick itself
// cannot say so.
bool engineResetTickSet = false;      // guarded by EngineResetLock()
std::uint32_t lastEngineResetTick = 0;  // guarded by EngineResetLock()

std::mutex& RebootLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}
// Set under RebootLock(), but atomic so that IsRebooting and the start of a report can read it
// without the lock.
std::atomic<bool> rebooting{false};

// printf-style formatting into the text, without a length limit.
template <typename... Args>
void AppendFormatted(std::string& text, const char* format, Args... args)
{
    // With a null buffer of size 0 this call only measures. A length of 0 or a negative error
    // leaves the text as it was.
    int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0) {
        return;
    }
    std::size_t start = text.size();
    // snprintf also writes a terminating zero, which needs one byte more and is cut off again
    // below: for "120" the text grows by 4 bytes and then shrinks by 1.
    text.resize(start + static_cast<std::size_t>(length) + 1);
    std::snprintf(text.data() + start, static_cast<std::size_t>(length) + 1, format, args...);
    text.resize(start + static_cast<std::size_t>(length));
}

// Names shown on the page stay text, whatever characters they hold.
std::string EscapeHtml(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

const char* TrueOrFalse(bool value) { return value ? "true" : "false"; }

// Resets the engines and the database caches when the configured minutes have passed since the last reset.
// The first page only records the time.
void ResetEnginesWhenDue(HTTPConnectionThread& connection)
{
    // Held through the whole reset, so a second page arriving meanwhile waits and then measures
    // against the new time instead of resetting again.
    std::lock_guard lock(EngineResetLock());
    // Read after the lock is taken: a tick from before the wait could be older than
    // lastEngineResetTick, and the unsigned difference would then look like weeks.
    std::uint32_t now = platform::GetTickCount();
    if (!engineResetTickSet) {
        engineResetTickSet = true;
        lastEngineResetTick = now;
    }
    // Zero or a negative setting turns the reset off. With 60 minutes the limit is 3600000 ms, and
    // only a larger difference triggers a reset.
    int minutes = GetTimeBeforeResettingEngines();
    // 64 bits, so a large setting cannot wrap into a short interval.
    if (minutes <= 0 || static_cast<std::uint64_t>(now - lastEngineResetTick) <= std::uint64_t{60000} * minutes) {
        return;
    }
    AppendToErrorLog(FormatEngineResetLine());
    ResetBlessedEngines();
    connection.HandleResetCaches();
    lastEngineResetTick = now;
}

// What one pass over the connections found. A dead connection is counted as busy too, and the log
// name stays the default unless a dead connection names its own.
struct ConnectionScan {
    int counted = 0;
    int busy = 0;
    int dead = 0;
    std::string errorLogName{kErrorLogName};
    std::vector<std::string> collectedStatusTexts;
};

// Counts the connections that have a status text; busy after 30 s and dead after 300 s, plus 2 ms for
// each character of the body. The list lock keeps every connection alive while it is read.
void ScanConnections(ConnectionScan& scan)
{
    ConnectionList::ForEach([&scan](HTTPConnectionThread& connection) {
        std::uint32_t now = platform::GetTickCount();
        // One copy: the text judged is the text collected, even when the connection clears it meanwhile.
        std::string status = connection.GetStatusText();
        if (status.empty()) {
            return;
        }
        // Unsigned subtraction gives the right age across a wrap of the counter: a start at
        // 4294967290 and a present tick of 10 give 16 ms.
        std::uint32_t elapsed = now - connection.GetThreadStartTick();
        // A body of 10000 characters adds 20000 ms, so that connection is busy after 50 s and dead
        // after 320 s. The 64-bit type keeps the doubling from overflowing.
        std::int64_t allowance = std::int64_t{2} * connection.GetBodyLength();
        if (elapsed > 30000 + allowance) {
            ++scan.busy;
        }
        if (elapsed > 300000 + allowance) {
            ++scan.dead;
            std::string errorLog = connection.GetErrorLogFileName();
            // With several dead connections, the last one that has a log name decides where the
            // reboot block goes.
            if (!errorLog.empty()) {
                scan.errorLogName = errorLog;
            }
            if (ShouldLogLastRequest()) {
                std::u16string request = connection.GetRequestText();
                if (!request.empty()) {
                    WriteRebootLogDump(request);
                }
            }
        }
        // Texts are kept from the first dead connection onwards, including those of later healthy
        // ones; connections visited earlier are left out. The move is allowed because nothing
        // below reads status.
        if (scan.dead > 0) {
            scan.collectedStatusTexts.push_back(std::move(status));
        }
        ++scan.counted;
    });
}

// One section of call totals: bold rows for a key above 5 percent of the calls or of the time.
void AppendCallTotals(std::string& text, const std::map<std::string, CallTotals>& entries, bool boldLargeRows)
{
    text += "\r\n<ul>\r\n";
    double callTotal = 0;
    double timeTotal = 0;
    for (const auto& [key, totals] : entries) {
        callTotal += totals.calls;
        timeTotal += totals.milliseconds;
    }
    for (const auto& [key, totals] : entries) {
        // A section whose total is 0 shows 0 percent rather than a division by zero.
        double callsPercent = callTotal == 0 ? 0.0 : totals.calls * 100.0 / callTotal;
        double timePercent = timeTotal == 0 ? 0.0 : totals.milliseconds * 100.0 / timeTotal;
        // Either share is enough, but it must exceed 5 percent: 3 of 50 calls are 6 percent and
        // make the row bold, while 1 of 20 is exactly 5 and does not.
        bool bold = boldLargeRows && (callsPercent > 5 || timePercent > 5);
        const char* format =
            bold ? "<li><b>%s</b> got %d calls taking %.2f seconds (<b>%.2f%%</b> of calls, <b>%.2f%%</b> of time)"
                 : "<li>%s got %d calls taking %.2f seconds (%.2f%% of calls, %.2f%% of time)";
        // The escaped copy is a temporary that lives until the end of this statement, long enough
        // for both formatting passes.
        AppendFormatted(text, format, EscapeHtml(key).c_str(), totals.calls, totals.milliseconds / 1000.0,
                        callsPercent, timePercent);
    }
    text += "</ul>\r\n";
    text += "<p>";
}

void AppendDetails(std::string& text, const ConnectionScan& scan)
{
    text += "<ul>\r\n";
    text += "<li>Version: " + GetVersionText() + "\r\n";
    double days = GetUptimeDays();
    double uptimeMilliseconds = GetUptimeMilliseconds();
    AppendFormatted(text, "<li>Server uptime: %.2f days (%.2f minutes)\r\n", static_cast<double>(static_cast<float>(days)),
                    uptimeMilliseconds / 60000);
    AppendFormatted(text, "<li>Number of connections: %d (busy = %d, dead = %d\r\n)", scan.counted, scan.busy,
                    scan.dead);
    RequestTotals totals = GetRequestTotals();
    double average = totals.requestCount == 0 ? 0.0 : totals.totalLengthToTranslate / totals.requestCount;
    AppendFormatted(text, "<li>Translation request count: %u, and average request %.2f characters \r\n",
                    totals.requestCount, average);
    // The minutes of uptime, at least 1, so the first minute's rates are per minute too.
    float minutes = static_cast<float>(uptimeMilliseconds / 60000);
    // Ten requests in the first 30 seconds show as 10 per minute, not 20.
    if (minutes < 1) {
        minutes = 1;
    }
    AppendFormatted(text, "<li>Requests per minute: <b>%.2f</b>, Characters per minute = %.2f\r\n",
                    totals.requestCount / static_cast<double>(minutes), totals.totalLengthToTranslate / minutes);
    AppendFormatted(text, "<li>Longest translation time: %.2f seconds to translate %d characters\r\n",
                    totals.longestTime / 1000.0, totals.longestLength);
    if (ConnectionLoadStats::HasSampler()) {
        AppendFormatted(text, "<li>timer results = <b>%.2f%%</b> usage, %.2f average connections, %d peak connections",
                        static_cast<double>(ConnectionLoadStats::GetBusyPercent()),
                        static_cast<double>(ConnectionLoadStats::GetAverageConnections()),
                        ConnectionLoadStats::Peak());
    }
    text += "</ul>\r\n";

    text += "\r\n<ul>\r\n";
    for (const CommandStats& stats : GetCommandStats()) {
        AppendFormatted(text, "<li>%s got %d calls taking %.2f (%.2f) seconds", EscapeHtml(stats.label).c_str(),
                        stats.calls, stats.sinceThreadStart / 1000.0, stats.sinceRequestRead / 1000.0);
    }
    text += "</ul>\r\n";
    text += "<p>";
    AppendCallTotals(text, GetPairStatistics(), true);
    AppendCallTotals(text, GetClientStatistics(), false);
    text += "</ul>";
    text += "\r\n<ul>";

    text += std::string("<li>Requires Authentication (Software\\Quorvanta\\Wendlemark Server\\AuthenticationRequired): ") +
            TrueOrFalse(IsAuthenticationRequired()) + "\r\n";
    text += std::string("<li>Log Requests (Software\\Quorvanta\\Wendlemark Server\\AlwaysLogRequests): ") +
            TrueOrFalse(IsRequestLoggingEnabled()) + "\r\n";
    text += std::string("<li>Log Last Input File (Software\\Quorvanta\\Wendlemark Server\\LogLastRequest): ") +
            TrueOrFalse(ShouldLogLastRequest()) + "\r\n";
    if (IsDBEnabled()) {
        StatusPageHooks hooks = CurrentStatusPageHooks();
        // The hook may be empty, and calling an empty std::function would throw.
        int failures = hooks.connectFailureCount ? hooks.connectFailureCount() : 0;
        text += "<li>Database Connect Failure Count: <b>" + foundation::IntToString(failures) + "</b>\r\n";
    }
    AppendFormatted(text, "<li>Blocked names = %d, blocked IPs = %d\r\n", static_cast<int>(GetDeadbeats().size()),
                    static_cast<int>(GetBlockedAddresses().size()));
    text += "<li>Maximum Request Size: <b>" + foundation::IntToString(GetMaxRequestSize()) + "</b>\r\n";
    text += "</ul>\r\n";
}

}  // namespace

bool IsRebooting() { return rebooting.load(); }

void ResetWatchdogForTesting()
{
    {
        std::lock_guard lock(EngineResetLock());
        engineResetTickSet = false;
        lastEngineResetTick = 0;
    }
    std::lock_guard lock(RebootLock());
    rebooting.store(false);
}

// Returns the report text and tells the caller through reboot whether to end the process. The scan
// runs before any text is made, since the details print its counts. Once a reboot is decided,
// later pages skip the engine reset and the scan and report dead with an assumed count of 1.
std::string HTTPConnectionThread::BuildStatusReport(const std::u16string& /*body*/, int type, bool& reboot,
                                                    bool details)
{
    // The reboot page asks for the end whatever the scan finds, so it can say OK and still reboot.
    reboot = type == kRebootPage;
    const bool alreadyRebooting = rebooting.load();
    ConnectionScan scan;
    scan.dead = alreadyRebooting ? 1 : 0;
    if (!alreadyRebooting) {
        ResetEnginesWhenDue(*this);
        ScanConnections(scan);
    }

    std::string text;
    text.reserve(2000);
    text += "<h1>Status for Quorvanta Wendlemark server: " + foundation::GetLocalHostName() + "</h1>\r\n";
    if (details && !alreadyRebooting) {
        AppendDetails(text, scan);
    }

    if (scan.dead > 0) {
        text += "Status is Dead\r\n";
        // Only this page type turns a dead connection into a reboot; the plain and refreshing
        // pages just report it.
        if (type == kRebootIfBadPage) {
            reboot = true;
        }
    } else if (scan.busy > 0) {
        text += "Status is Dying\r\n";
    } else {
        text += "\r\nStatus is OK\r\n";
    }

    // A page that asks for the end after another has set the flag adds no block and no message,
    // but reboot stays true and its caller still shuts down.
    if (reboot) {
        std::lock_guard lock(RebootLock());
        // Checked under the lock, so two pages at once write the reboot block once.
        if (!rebooting.load()) {
            rebooting.store(true);
            // AppendToLogFile writes whatever the logging switch says, so the switch is tested
            // here.
            if (IsRequestLoggingEnabled()) {
                AppendToLogFile(scan.errorLogName, FormatRebootBlock(scan.dead, scan.collectedStatusTexts));
            }
            text += "<br>Service Failure being invoked!...\r\n";
        }
    }
    return text;
}

void HTTPConnectionThread::SendStatusPage(const std::u16string& body, int type, bool details)
{
    std::string page = "<HTML>\r\n";
    page += "<HEAD>";
    if (type == kRefreshingStatusPage) {
        page += "<meta http-equiv='Refresh' content='30'>";
    }
    page += "</HEAD>\r\n";
    page += "<BODY>\r\n";
    bool reboot = false;
    page += BuildStatusReport(body, type, reboot, details);
    page += "</BODY>\r\n";
    page += "</HTML>\r\n";
    // The answer is declared UTF-8; the report is in the system code page.
    SendReply(platform::WideToMultiByte(platform::CP_UTF8, platform::MultiByteToWide(platform::SystemCodePage(), page)),
              false);
    // Comes after SendReply, because ending the process earlier would cost the client the page.
    if (reboot) {
        if (type == kRebootPage) {
            platform::SleepMilliseconds(2000);
        }
        DoShutdown();
    }
}

}  // namespace server
