// Status pages, statistics and the watchdog: the pages' texts, the verdicts, the engine reset, the reboot and
// the pages that end the process or release memory.
#include "server/CommandStats.h"
#include "server/ConnectionLoadStats.h"
#include "server/HTTPConnectionThread.h"
#include "server/PageHandlers.h"
#include "server/RequestStatistics.h"
#include "server/ServerSetUp.h"
#include "server/ServerSettings.h"
#include "server/StatusPages.h"
#include "server/TextLogs.h"
#include "server/Uptime.h"
#include "server/VersionInfo.h"

#include "Exchange.h"
#include "LoopbackPair.h"
#include "foundation/HostName.h"
#include "foundation/RegistryPrefs.h"
#include "platform/Clock.h"
#include "platform/CodePages.h"
#include "platform/EventLog.h"
#include "platform/ProcessExit.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace server {
namespace {

namespace fs = std::filesystem;
using testing::AllConnectionsEnded;
using testing::Exchange;
using testing::LoopbackPair;
using testing_support::TemporaryRegistry;

// 03/05/2024 07:08:09 in UTC.
constexpr std::int64_t kFixedMoment = 1709622489;
// The same moment as the logs print it, with a tab between date and time. It matches because the
// fixture sets TZ to UTC0.
const std::string kStamp = "03/05/2024\t07:08:09";

// Atomic because connection threads may read the tick while the test thread moves it. It is shared
// by the whole file and the fixture does not reset it, so tests advance it relative to its current
// value.
std::atomic<std::uint32_t> fakeTick{5000000};
std::uint32_t FakeTick() { return fakeTick.load(); }

// Stops right before the digits of the length, so PageOf can cut the number out and a test can
// append the length it expects.
const std::string kHtmlHead = "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=\"utf-8\"\r\nContent-Length: ";

// The body of an HTML answer, checked against its Content-Length.
std::string PageOf(const std::string& answer)
{
    // The first blank line ends the headers. On a mismatch the function returns a description with
    // the whole answer instead of failing itself, so the caller's EXPECT_EQ prints what really
    // arrived.
    std::size_t end = answer.find("\r\n\r\n");
    if (answer.rfind(kHtmlHead, 0) != 0 || end == std::string::npos) {
        return "not an HTML answer: " + answer;
    }
    std::string body = answer.substr(end + 4);
    // What lies between the known header text and the blank line must be exactly the body's size
    // in decimal, so an additional header after the length is reported too.
    if (answer.substr(kHtmlHead.size(), end - kHtmlHead.size()) != std::to_string(body.size())) {
        return "wrong length: " + answer;
    }
    return body;
}

// Builds the complete expected page around a report. The head argument is empty except for the
// refreshing page, which passes its refresh tag there.
std::string Page(const std::string& heading, const std::string& report, const std::string& head = "")
{
    return "<HTML>\r\n<HEAD>" + head + "</HEAD>\r\n<BODY>\r\n<h1>Status for Quorvanta Wendlemark server: " + heading +
           "</h1>\r\n" + report + "</BODY>\r\n</HTML>\r\n";
}

// One request over loopback (as an administrator's browser sends it) or over a socket pair. Answers once the
// server has closed the connection, without waiting for other connections to end.
template <typename Pair>
std::string AskOver(const std::string& request)
{
    Pair pair;
    new HTTPConnectionThread(pair.ServerEnd());
    // The connection now works with this socket. Clearing the slot keeps the pair's destructor
    // from closing it a second time.
    pair.ServerEnd() = platform::INVALID_SOCKET;
    pair.ClientSends(request);
    pair.ClientDoneSending();
    return pair.ClientReceivesAll();
}

// The peer's address decides what is allowed: pages that control the process answer a loopback
// client but give a 404 over a plain socket pair.
std::string Ask(const std::string& request, bool loopback)
{
    return loopback ? AskOver<LoopbackPair>(request) : AskOver<testing::SocketPair>(request);
}

// Waits for the connections to end after the answer has arrived. An exit code may be recorded only
// after the client has seen the socket close, so a test that checks ExitCodes needs this wait.
std::string AdminExchange(const std::string& request)
{
    std::string answer = Ask(request, true);
    AllConnectionsEnded();
    return answer;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size check must come first: with a shorter text the subtraction would wrap around and
    // compare would throw std::out_of_range.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A "Browse" request whose handler sets a status text and then waits until the test lets it answer: a
// connection that stays open with a known body length.
class HeldConnection {
public:
    // Returns once the handler has set its texts and is waiting, so a test can move the clock
    // knowing that the connection is open and visible to the status scan. The handler captures
    // this object, which must therefore outlive the connection; the destructor sees to that.
    HeldConnection(std::string status, const std::string& body)
    {
        InstallPageHandler(Route::Browse, [this, status](HTTPConnectionThread& connection, const std::u16string& b) {
            connection.SetStatusText(status);
            connection.SetRequestText(b);
            std::unique_lock lock(mutex_);
            entered_ = true;
            changed_.notify_all();
            // Waiting gives up the mutex, which lets the constructor wake and see entered_. One
            // condition variable serves both directions, so both sides wait with a predicate.
            changed_.wait(lock, [this] { return released_; });
            connection.SendUtf8Reply(u"done", false);
            return true;
        });
        new HTTPConnectionThread(pair_.ServerEnd());
        pair_.ServerEnd() = platform::INVALID_SOCKET;
        pair_.ClientSends("POST /Browse HTTP/1.0\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return entered_; });
    }
    // Releases the handler, reads until the server closes, and waits for the connection to end
    // before removing the handler. The order matters because the handler uses the mutex and
    // condition variable, which are destroyed right after this body.
    ~HeldConnection()
    {
        {
            // The inner scope drops the lock before the notification, so the woken handler can
            // take the mutex at once.
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        pair_.ClientDoneSending();
        pair_.ClientReceivesAll();
        AllConnectionsEnded();
        InstallPageHandler(Route::Browse, {});
    }

private:
    testing::SocketPair pair_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Both flags are guarded by mutex_ and go from false to true once; an object holds one
    // connection and cannot be reused.
    bool entered_ = false;
    bool released_ = false;
};

// A temporary program folder and registry, fixed clocks, the status pages installed, every statistic at zero,
// and the process exit and event log recorded instead of done.
class StatusPagesTest : public ::testing::Test {
protected:
    // Environment, clocks and recorders are replaced first, so that the resets and the
    // installation of the pages below already run against them.
    StatusPagesTest()
    {
        ::setenv("TZ", "UTC0", 1);
        ::setenv("TMPDIR", (registry_.Folder() + "/tmp").c_str(), 1);
        platform::SetWallClockForTesting([] { return kFixedMoment; });
        platform::SetTickCountForTesting(&FakeTick);
        // The replacement records the code and returns, so code after an exit call keeps running
        // in these tests. It may be called on a connection's thread, hence the lock.
        platform::SetExitProcessForTesting([this](int code) {
            std::lock_guard lock(recordLock_);
            exitCodes_.push_back(code);
        });
        platform::SetEventSinkForTesting([this](std::string_view source, std::string_view text) {
            std::lock_guard lock(recordLock_);
            events_.push_back(std::string(source) + ": " + std::string(text));
        });
        ResetServerSettingsForTesting();
        ResetServerSetUpForTesting();
        HTTPConnectionThread::InitServerOnce();
        ResetCommandStatsForTesting();
        ResetRequestStatisticsForTesting();
        ResetUptimeForTesting();
        ResetWatchdogForTesting();
        ConnectionLoadStats::ResetForTesting();
        // The first hook counts engine resets. The second supplies the database failure count and
        // stays null until a test needs it.
        InstallStatusPageHooks({[this] { ++cacheResets_; }, nullptr});
        InstallStatusPages();
    }
    // The hooks and recorders capture this fixture, so they are removed here, before its members
    // are destroyed.
    ~StatusPagesTest() override
    {
        for (Route route : {Route::StatusPage, Route::ResetCaches, Route::MinimizeMemoryUsage, Route::Quit}) {
            InstallPageHandler(route, {});
        }
        InstallStatusPageHooks({});
        ResetWatchdogForTesting();
        platform::SetEventSinkForTesting({});
        platform::SetExitProcessForTesting({});
        platform::SetTickCountForTesting(nullptr);
        platform::SetWallClockForTesting({});
        ::unsetenv("TMPDIR");
        ::unsetenv("TZ");
        ResetServerSettingsForTesting();
        ResetServerSetUpForTesting();
    }
    void SetDword(const char* name, std::uint32_t value)
    {
        foundation::Registry(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath).SetDword(name, value);
        // The settings are reset after the write so that the next read picks up the new value.
        ResetServerSettingsForTesting();
    }
    // Reads from the temporary program folder. A log that nothing was written to comes back as an
    // empty string, which the engine reset test relies on.
    std::string File(const std::string& name) const { return TemporaryRegistry::ReadFile(registry_.Folder() + "/" + name); }
    // Returns a copy made under the lock, so a test can compare it while a connection thread may
    // still append.
    std::vector<int> ExitCodes()
    {
        std::lock_guard lock(recordLock_);
        return exitCodes_;
    }
    std::vector<std::string> Events()
    {
        std::lock_guard lock(recordLock_);
        return events_;
    }

    TemporaryRegistry registry_;
    // Guards exitCodes_ and events_, which connection threads fill and the test thread reads.
    std::mutex recordLock_;
    std::vector<int> exitCodes_;
    std::vector<std::string> events_;
    int cacheResets_ = 0;
    const std::string host_ = foundation::GetLocalHostName();
};

// The plain page is compared whole. The refreshing page is checked at its start and end, since its
// details are compared in full by the next test.
TEST_F(StatusPagesTest, IdleServerIsOkAndOnlyTheRefreshingPageHasDetails)
{
    EXPECT_EQ(PageOf(Exchange("GET /Status.htm HTTP/1.0\r\n\r\n")), Page(host_, "\r\nStatus is OK\r\n"));
    std::string refreshing = PageOf(Exchange("GET /StatusAndRefresh.htm HTTP/1.0\r\n\r\n"));
    EXPECT_EQ(refreshing.rfind("<HTML>\r\n<HEAD><meta http-equiv='Refresh' content='30'></HEAD>\r\n<BODY>\r\n", 0), 0u);
    EXPECT_NE(refreshing.find("<li>Server uptime: "), std::string::npos);
    EXPECT_TRUE(EndsWith(refreshing, "</ul>\r\n\r\nStatus is OK\r\n</BODY>\r\n</HTML>\r\n")) << refreshing;
    EXPECT_TRUE(ExitCodes().empty());
    // Pages that control the process are refused to a peer that is neither loopback nor listed.
    EXPECT_EQ(Exchange("GET /StatusAndRebootIfBad.htm HTTP/1.0\r\n\r\n"), "HTTP/1.0 404\r\n\r\n\r\n");
}

// Feeds known commands and requests, moves the clock once and compares the complete page, so a
// change of order, rounding or punctuation in the report shows up here.
TEST_F(StatusPagesTest, DetailsShowEveryStatisticInItsFormat)
{
    // Counted commands: a web-page path, an unhandled page, another method, an unknown command.
    Exchange("GET /?http://example.com/ HTTP/1.0\r\n\r\n");
    Exchange("GET /Nothing.htm HTTP/1.0\r\n\r\n");
    // Unhandled paths are labelled "Unknown" but counted per method, so GET, HEAD and POST give
    // three separate lines with that label.
    Exchange("HEAD /Nothing.htm HTTP/1.0\r\n\r\n");
    Exchange("POST /NoSuchCommand HTTP/1.0\r\n\r\n");
    // The arguments are milliseconds and characters. The three requests add up to 180 characters,
    // an average of 60.00, and the longest one prints as 2.50 seconds for 30 characters.
    RecordFinishedRequest(1500, 100);
    RecordFinishedRequest(2500, 30);
    RecordFinishedRequest(500, 50);
    // 20 calls of one pair against 1 of another: the second stays below 5 percent of calls and of time.
    for (int i = 0; i < 20; ++i) {
        // Shares are taken over all calls: 20 of 21 is 95.24% and 1 of 21 is 4.76%. By time, 20000
        // of 20100 ms is 99.50% and 100 ms is 0.50%.
        RecordTranslatedRequest("English to German", "Application", 1000);
    }
    RecordTranslatedRequest("English to French", "WebSite", 100);
    // With 1.5 minutes of uptime, 3 requests give 2.00 per minute and 180 characters give 120.00
    // per minute.
    fakeTick += 90000;  // one and a half minutes of uptime

    // The refreshing page is missing from its own command list because a request is counted after
    // its page has been built. Pairs and applications are listed by name, not by number of calls,
    // and just the pair list uses bold type.
    const std::string expected =
        "<ul>\r\n"
        "<li>Version: " + GetVersionText() + "\r\n"
        "<li>Server uptime: 0.00 days (1.50 minutes)\r\n"
        "<li>Number of connections: 0 (busy = 0, dead = 0\r\n)"
        "<li>Translation request count: 3, and average request 60.00 characters \r\n"
        "<li>Requests per minute: <b>2.00</b>, Characters per minute = 120.00\r\n"
        "<li>Longest translation time: 2.50 seconds to translate 30 characters\r\n"
        "</ul>\r\n"
        "\r\n<ul>\r\n"
        "<li>Translate Web Page got 1 calls taking 0.00 (0.00) seconds"
        "<li>Unknown got 1 calls taking 0.00 (0.00) seconds"
        "<li>Unknown got 1 calls taking 0.00 (0.00) seconds"
        "<li>Unknown got 1 calls taking 0.00 (0.00) seconds"
        "</ul>\r\n<p>"
        "\r\n<ul>\r\n"
        "<li>English to French got 1 calls taking 0.10 seconds (4.76% of calls, 0.50% of time)"
        "<li><b>English to German</b> got 20 calls taking 20.00 seconds (<b>95.24%</b> of calls, <b>99.50%</b> of time)"
        "</ul>\r\n<p>"
        "\r\n<ul>\r\n"
        "<li>Application got 20 calls taking 20.00 seconds (95.24% of calls, 99.50% of time)"
        "<li>WebSite got 1 calls taking 0.10 seconds (4.76% of calls, 0.50% of time)"
        "</ul>\r\n<p>"
        "</ul>\r\n<ul>"
        "<li>Requires Authentication (Software\\Quorvanta\\Wendlemark Server\\AuthenticationRequired): false\r\n"
        "<li>Log Requests (Software\\Quorvanta\\Wendlemark Server\\AlwaysLogRequests): false\r\n"
        "<li>Log Last Input File (Software\\Quorvanta\\Wendlemark Server\\LogLastRequest): false\r\n"
        "<li>Blocked names = 0, blocked IPs = 0\r\n"
        "<li>Maximum Request Size: <b>" + std::to_string(GetMaxRequestSize()) + "</b>\r\n"
        "</ul>\r\n"
        "\r\nStatus is OK\r\n";
    EXPECT_EQ(PageOf(Exchange("GET /StatusAndRefresh.htm HTTP/1.0\r\n\r\n")),
              Page(host_, expected, "<meta http-equiv='Refresh' content='30'>"));

    // The database line only while "UseDB" is on; the status page itself has been counted meanwhile.
    SetDword("UseDB", 1);
    InstallStatusPageHooks({nullptr, [] { return 7; }});
    std::string page = PageOf(Exchange("GET /StatusAndRefresh.htm HTTP/1.0\r\n\r\n"));
    // The neighbouring lines are part of the search text, so this checks the position of the
    // database line as well as its number.
    EXPECT_NE(page.find("<li>Log Last Input File (Software\\Quorvanta\\Wendlemark Server\\LogLastRequest): false\r\n"
                        "<li>Database Connect Failure Count: <b>7</b>\r\n<li>Blocked names"),
              std::string::npos);
    EXPECT_NE(page.find("<li>StatusAndRefresh.htm got 1 calls"), std::string::npos);
}

// Without requests the average has a zero divisor and must still print 0.00. Uptimes under a
// minute are rounded up to one minute, so a fresh server does not report inflated rates.
TEST_F(StatusPagesTest, NoRequestsYetPrintZeroRatesOverAtLeastOneMinute)
{
    std::string page = PageOf(Exchange("GET /StatusAndRefresh.htm HTTP/1.0\r\n\r\n"));
    EXPECT_NE(page.find("<li>Translation request count: 0, and average request 0.00 characters \r\n"
                        "<li>Requests per minute: <b>0.00</b>, Characters per minute = 0.00\r\n"),
              std::string::npos);
    RecordFinishedRequest(10, 120);
    // Dividing by the real half minute would give 2.00 requests and 240.00 characters per minute.
    fakeTick += 30000;  // half a minute: the rates still count one whole minute
    page = PageOf(Exchange("GET /StatusAndRefresh.htm HTTP/1.0\r\n\r\n"));
    EXPECT_NE(page.find("<li>Requests per minute: <b>1.00</b>, Characters per minute = 120.00\r\n"), std::string::npos);
}

TEST_F(StatusPagesTest, UptimeAdvancesByTheTimeBetweenAsks)
{
    fakeTick += 86400000;
    EXPECT_DOUBLE_EQ(GetUptimeDays(), 1.0);
    fakeTick += 43200000;
    EXPECT_DOUBLE_EQ(GetUptimeDays(), 1.5);
    // 86400000 + 43200000 makes 129600000. The millisecond figure carries an extra 1 that the
    // figure in days does not.
    EXPECT_DOUBLE_EQ(GetUptimeMilliseconds(), 1 + 129600000.0);
    // Across the wrap of the 32-bit tick count only the 32 milliseconds between the asks are added.
    fakeTick = 0xFFFFFFF0u;
    // Called for its effect: it adds the time up to just below the wrap, so that the value read
    // next is a clean starting point.
    GetUptimeDays();
    double before = GetUptimeMilliseconds();
    // In unsigned 32-bit arithmetic 0x10 - 0xFFFFFFF0 is 0x20, that is 32.
    fakeTick = 0x10u;
    GetUptimeDays();
    EXPECT_DOUBLE_EQ(GetUptimeMilliseconds() - before, 32.0);
    // Puts the shared tick back, since the next test would otherwise start close to zero.
    fakeTick = 5000000;
}

// Both limits are exclusive. A body of 100 characters allows 200 ms, so the server is OK up to
// 30200 ms, Dying from 30201 to 300200 and Dead from 30201 + 270000 = 300201 on.
TEST_F(StatusPagesTest, VerdictFollowsTheTimeAConnectionHasBeenOpenPlusItsBody)
{
    struct Case {
        std::uint32_t open;  // milliseconds beyond the allowance of 2 per body character
        const char* verdict;
    };
    const Case cases[] = {
        {30000, "\r\nStatus is OK\r\n"},
        {30001, "Status is Dying\r\n"},
        {300000, "Status is Dying\r\n"},
        {300001, "Status is Dead\r\n"},
    };
    const std::string body(100, 'x');
    for (const Case& c : cases) {
        // Read before the connection opens, so the connection's age is exactly what the test adds
        // afterwards.
        std::uint32_t start = fakeTick.load();
        // Lives for one pass of the loop, so each case sees a single held connection.
        HeldConnection held("about to start work on request", body);
        fakeTick = start + 2 * 100 + c.open;
        // Ask returns when its own connection closes. A helper that waits for all connections
        // would be held up by the one kept open here.
        EXPECT_EQ(PageOf(Ask("GET /Status.htm HTTP/1.0\r\n\r\n", false)), Page(host_, c.verdict)) << c.open;
    }
    // "Status.htm" never ends the process; a connection without a status text is not counted at all.
    EXPECT_TRUE(ExitCodes().empty());
    std::uint32_t start = fakeTick.load();
    HeldConnection silent("", body);
    fakeTick = start + 1000000;
    EXPECT_EQ(PageOf(Ask("GET /Status.htm HTTP/1.0\r\n\r\n", false)), Page(host_, "\r\nStatus is OK\r\n"));
}

// Covers one reboot from start to finish: the page, the exit code, the event, the log block and
// the dump of the request. It then checks that the rebooting state persists after the stuck
// connection is gone.
TEST_F(StatusPagesTest, DeadConnectionRebootsWithItsLogsAndThenStaysDead)
{
    SetDword("AlwaysLogRequests", 1);
    SetDword("LogLastRequest", 1);
    std::uint32_t start = fakeTick.load();
    {
        HeldConnection held("starting\ten\tde\t5\ttext\t127.0.0.1\tc:A]#0000\t" + kStamp + "\t\n", "<r>12345</r>");
        // The body has 12 characters and allows 24 ms, so 400000 ms is well past the limit of
        // 300024.
        fakeTick = start + 400000;
        // The request comes over loopback because this page is refused to other peers, and through
        // Ask because the held connection ends only at the closing brace.
        EXPECT_EQ(PageOf(Ask("GET /StatusAndRebootIfBad.htm HTTP/1.0\r\n\r\n", true)),
                  Page(host_, "Status is Dead\r\n<br>Service Failure being invoked!...\r\n"));
    }
    // Checked after the scope, because the held connection's destructor waits for the rebooting
    // connection too and the exit code is recorded by then.
    EXPECT_EQ(ExitCodes(), std::vector<int>{1});
    EXPECT_EQ(Events(), std::vector<std::string>{"HGX Wendlemark Server: DoShutdown called"});
    EXPECT_TRUE(IsRebooting());
    // The count covers the held connection but not the one asking for the page. The line feed that
    // ends the status text is written to the log as a carriage return and line feed.
    EXPECT_EQ(File("ErrorLog.txt"), "REBOOTING at \t" + kStamp + ", connections =  1\r\nstarting\ten\tde\t5\ttext\t127.0.0.1\t"
                                    "c:A]#0000\t" + kStamp + "\t\r\n\r\n");
    ASSERT_TRUE(fs::exists(registry_.Folder() + "/Logs/Problem Requests"));
    int dumps = 0;
    for (const auto& entry : fs::directory_iterator(registry_.Folder() + "/Logs/Problem Requests")) {
        // Just the start of the name is fixed. The content is the held request's body, written as
        // UTF-16 little endian.
        EXPECT_EQ(entry.path().filename().string().rfind("Reboot Log", 0), 0u);
        EXPECT_EQ(TemporaryRegistry::ReadFile(entry.path().string()),
                  testing_support::Utf16LeFile(u"<r>12345</r>"));
        ++dumps;
    }
    EXPECT_EQ(dumps, 1);

    // From now on every page is dead without a scan or details; the reboot pages end the process again,
    // and the reboot block is not written twice.
    const std::string deadPage = Page(host_, "Status is Dead\r\n");
    EXPECT_EQ(PageOf(Exchange("GET /Status.htm HTTP/1.0\r\n\r\n")), deadPage);
    EXPECT_EQ(PageOf(Exchange("GET /StatusAndRefresh.htm HTTP/1.0\r\n\r\n")),
              Page(host_, "Status is Dead\r\n", "<meta http-equiv='Refresh' content='30'>"));
    EXPECT_EQ(PageOf(AdminExchange("GET /StatusAndRebootIfBad.htm HTTP/1.0\r\n\r\n")), deadPage);
    EXPECT_EQ(ExitCodes(), (std::vector<int>{1, 1}));
    // The search starts at position 1 to skip the block at the very start of the file; a further
    // match would mean a second block.
    EXPECT_EQ(File("ErrorLog.txt").find("REBOOTING", 1), std::string::npos);
}

// Opens the connection by hand instead of through AdminExchange, because the test has to look at
// the state between the end of the page and the end of the process.
TEST_F(StatusPagesTest, RebootPageEndsAHealthyServerTwoSecondsAfterItsPage)
{
    LoopbackPair pair;
    new HTTPConnectionThread(pair.ServerEnd());
    pair.ServerEnd() = platform::INVALID_SOCKET;
    pair.ClientSends("GET /Reboot.htm HTTP/1.0\r\n\r\n");
    pair.ClientDoneSending();
    EXPECT_EQ(PageOf(pair.ClientReceivesAll()),
              Page(host_, "\r\nStatus is OK\r\n<br>Service Failure being invoked!...\r\n"));
    // The page is complete (the server closed its side) while the process still waits to end.
    EXPECT_TRUE(ExitCodes().empty());
    // The exit is called on the connection's own thread after its delay, so waiting for the
    // connections to end also waits for the exit code.
    AllConnectionsEnded();
    EXPECT_EQ(ExitCodes(), std::vector<int>{1});
    EXPECT_EQ(Events(), std::vector<std::string>{"HGX Wendlemark Server: DoShutdown called"});
}

// Ten minutes are 600000 ms and the limit is exclusive: exactly 600000 does nothing and one more
// millisecond triggers the reset. Status requests drive the check, so the clock alone resets
// nothing.
TEST_F(StatusPagesTest, EnginesAreResetOnlyAfterTheConfiguredMinutes)
{
    SetDword("AlwaysLogRequests", 1);
    SetDword("TimeBeforeResettingEngines", 10);
    const std::string resetLine = "reset blessed engines at " + kStamp + " for automatic reset\r\n";
    Exchange("GET /Status.htm HTTP/1.0\r\n\r\n");  // records the time only
    fakeTick += 600000;
    Exchange("GET /Status.htm HTTP/1.0\r\n\r\n");
    EXPECT_EQ(cacheResets_, 0);
    EXPECT_EQ(File("ErrorLog.txt"), "");
    fakeTick += 1;
    Exchange("GET /Status.htm HTTP/1.0\r\n\r\n");
    EXPECT_EQ(cacheResets_, 1);
    EXPECT_EQ(File("ErrorLog.txt"), resetLine);
    // The interval starts again at the reset, so another 600000 ms is once more just short of the
    // next one.
    fakeTick += 600000;
    Exchange("GET /Status.htm HTTP/1.0\r\n\r\n");
    EXPECT_EQ(cacheResets_, 1);

    // The default -1 switches the reset off.
    SetDword("TimeBeforeResettingEngines", 0xFFFFFFFF);
    fakeTick += 100000000;
    Exchange("GET /Status.htm HTTP/1.0\r\n\r\n");
    EXPECT_EQ(cacheResets_, 1);
}

// ResetCaches runs the same hook as the automatic reset but logs nothing, so the log later holds
// just the memory line. Quit closes the connection without sending a byte and ends the process
// without the event that a reboot writes.
TEST_F(StatusPagesTest, ResetCachesMinimizeMemoryAndQuit)
{
    SetDword("AlwaysLogRequests", 1);
    EXPECT_EQ(PageOf(AdminExchange("GET /ResetCaches HTTP/1.0\r\n\r\n")), Page(host_, "\r\nStatus is OK\r\n"));
    EXPECT_EQ(cacheResets_, 1);

    EXPECT_EQ(AdminExchange("GET /MinimizeMemoryUsage.htm HTTP/1.0\r\n\r\n"), kHtmlHead + "0\r\n\r\n");
    EXPECT_EQ(File("ErrorLog.txt"), "HandleMinimizeMemoryUsageRequest\r\n");

    EXPECT_TRUE(ExitCodes().empty());
    EXPECT_EQ(AdminExchange("GET /Quit.htm HTTP/1.0\r\n\r\n"), "");
    EXPECT_EQ(ExitCodes(), std::vector<int>{1});
    EXPECT_TRUE(Events().empty());
}

// A path starting with a question mark gets the web page label whether or not it was handled;
// other paths keep their name only when handled, so arbitrary paths cannot add entries.
TEST_F(StatusPagesTest, CommandLabels)
{
    struct Case {
        const char* path;
        bool handled;
        const char* label;
    };
    const Case cases[] = {
        {"?url=x", false, "Translate Web Page"},
        {"?url=x", true, "Translate Web Page"},
        {"Status.htm", true, "Status.htm"},
        {"Status.htm", false, "Unknown"},
        {"", false, "Unknown"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandStatsLabel(c.path, c.handled), c.label) << c.path;
    }
    // Made-up methods share one entry, so they cannot grow the table.
    for (const char* method : {"put", "delete", "x1", "x2"}) {
        // The four calls add up in one entry: 4 x 5 = 20 ms since the thread started and 4 x 3 =
        // 12 ms since the request was read.
        RecordCommand(method, "a", false, 5, 3);
    }
    RecordCommand("get", "a", false, 1000, 500);
    std::vector<CommandStats> stats = GetCommandStats();
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_EQ(stats[0].calls, 1);  // "getUnknown" sorts first
    EXPECT_EQ(stats[0].sinceThreadStart, 1000);
    EXPECT_EQ(stats[1].calls, 4);
    EXPECT_EQ(stats[1].sinceThreadStart, 20);
    EXPECT_EQ(stats[1].sinceRequestRead, 12);
}

// The samples are 0, 2, 0 and 4. Two of four are above zero, so busy is 50 percent; the average
// counts idle samples too, 6 / 4 = 1.5. Before the first sample both figures are 0 instead of a
// division by zero.
TEST_F(StatusPagesTest, ConnectionLoadFigures)
{
    EXPECT_EQ(ConnectionLoadStats::GetBusyPercent(), 0.0f);
    EXPECT_EQ(ConnectionLoadStats::GetAverageConnections(), 0.0f);
    ConnectionLoadStats::TakeSample(0);
    EXPECT_EQ(ConnectionLoadStats::GetAverageConnections(), 0.0f);
    for (int open : {2, 0, 4}) {
        ConnectionLoadStats::TakeSample(open);
    }
    EXPECT_EQ(ConnectionLoadStats::Samples(), 4);
    EXPECT_EQ(ConnectionLoadStats::BusySamples(), 2);
    EXPECT_EQ(ConnectionLoadStats::Peak(), 4);
    EXPECT_FLOAT_EQ(ConnectionLoadStats::GetBusyPercent(), 50.0f);
    EXPECT_FLOAT_EQ(ConnectionLoadStats::GetAverageConnections(), 1.5f);

    // The line appears while a sampler exists.
    EXPECT_EQ(PageOf(Exchange("GET /StatusAndRefresh.htm HTTP/1.0\r\n\r\n")).find("timer results"), std::string::npos);
    ConnectionLoadStats::StartSampling();
    std::string page = PageOf(Exchange("GET /StatusAndRefresh.htm HTTP/1.0\r\n\r\n"));
    // Stopped once the page has been fetched, so that sampling does not carry on into later tests.
    ConnectionLoadStats::StopSampling();
    EXPECT_NE(page.find("<li>timer results = <b>"), std::string::npos);
    EXPECT_NE(page.find("peak connections</ul>\r\n"), std::string::npos);
}

}  // namespace
}  // namespace server
