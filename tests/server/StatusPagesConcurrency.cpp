// Status pages built while connections come and go, the sampler runs and requests are counted.
#include "server/CommandStats.h"
#include "server/ConnectionLoadStats.h"
#include "server/HTTPConnectionThread.h"
#include "server/PageHandlers.h"
#include "server/RequestStatistics.h"
#include "server/ServerSetUp.h"
#include "server/ServerSettings.h"
#include "server/StatusPages.h"

#include "Exchange.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace server {
namespace {

using testing::Exchange;

// Six threads send requests to the server while the load sampler runs: even ones fetch the
// refreshing status page, odd ones post to a stub Browse handler and record statistics directly.
// Once the threads have joined, the totals must match exactly, so a lost update shows as a wrong
// count. The statistics are therefore reset before the threads start, and the handlers and
// settings are put back at the end.
TEST(StatusPagesConcurrency, PagesWhileConnectionsComeAndGo)
{
    testing_support::TemporaryRegistry registry;
    ::setenv("TMPDIR", registry.Folder().c_str(), 1);
    ResetServerSettingsForTesting();
    ResetServerSetUpForTesting();
    ResetCommandStatsForTesting();
    ResetRequestStatisticsForTesting();
    ResetWatchdogForTesting();
    InstallStatusPages();
    // A handler that sets a status text, as a translation request does while logging is on.
    InstallPageHandler(Route::Browse, [](HTTPConnectionThread& connection, const std::u16string&) {
        connection.SetStatusText("about to start work on request");
        connection.SendUtf8Reply(u"ok", false);
        return true;
    });
    ConnectionLoadStats::StartSampling();

    constexpr int kThreads = 6;
    constexpr int kRounds = 40;
    std::vector<std::thread> threads;
    // The vector has its full size before the threads start and each thread writes just its own
    // element, so no lock is needed.
    std::vector<int> okPages(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &okPages] {
            for (int i = 0; i < kRounds; ++i) {
                // Threads 0, 2 and 4 read pages; threads 1, 3 and 5 post and record.
                if (t % 2 == 0) {
                    std::string answer = Exchange("GET /StatusAndRefresh.htm HTTP/1.0\r\n\r\n");
                    okPages[t] += answer.find("Status is OK") != std::string::npos ? 1 : 0;
                } else {
                    Exchange("POST /Browse HTTP/1.0\r\nContent-Length: 3\r\n\r\nabc");
                    RecordFinishedRequest(5, 10);
                    RecordTranslatedRequest("English to German", "Application", 5);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ConnectionLoadStats::StopSampling();
    EXPECT_TRUE(testing::AllConnectionsEnded());

    for (int t = 0; t < kThreads; t += 2) {
        EXPECT_EQ(okPages[t], kRounds) << t;
    }
    // Half of 6 threads times 40 rounds gives 120, which is the expected count for both kinds of
    // request.
    const int requests = kThreads / 2 * kRounds;
    EXPECT_EQ(GetRequestTotals().requestCount, static_cast<std::uint32_t>(requests));
    EXPECT_EQ(GetPairStatistics()["English to German"].calls, requests);
    int statusCalls = 0;
    int browseCalls = 0;
    for (const CommandStats& stats : GetCommandStats()) {
        statusCalls += stats.label == "StatusAndRefresh.htm" ? stats.calls : 0;
        browseCalls += stats.label == "Browse" ? stats.calls : 0;
    }
    EXPECT_EQ(statusCalls, requests);
    EXPECT_EQ(browseCalls, requests);
    // How many samples are taken depends on timing, so just a lower bound is checked.
    EXPECT_GE(ConnectionLoadStats::Samples(), 1);

    // Handlers are process-wide, so empty ones replace them before another test runs.
    InstallPageHandler(Route::Browse, {});
    for (Route route : {Route::StatusPage, Route::ResetCaches, Route::MinimizeMemoryUsage, Route::Quit}) {
        InstallPageHandler(route, {});
    }
    ::unsetenv("TMPDIR");
    ResetServerSettingsForTesting();
    ResetServerSetUpForTesting();
}

}  // namespace
}  // namespace server
